// Macros through the whole client-side runtime: names queued with RunMacro, started by the
// dispatcher's 10 ms ticks in slots of their own, run by taskloom, their bus packets handed to the
// send function. Prints the packets per second that reached the send function, how long the
// dispatcher took to start them all, and the time from queueing one macro to its first packet.
//
//   bench_macroruntime [macros (30)] [lines per macro (1000)] [single-start runs (20)]

#include "benchrounds.h"
#include "macrofixture.h"
#include "macroruntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int macros = args.size() > 1 ? args.at(1).toInt() : 30;
    const int lines = args.size() > 2 ? args.at(2).toInt() : 1000;
    const int startRuns = args.size() > 3 ? args.at(3).toInt() : 20;

    QTemporaryDir dir;
    MacroFixture fixture(dir.filePath(QStringLiteral("vantorel.db")));
    const QStringList names = fixture.addBusMacros(macros, lines);
    fixture.addMacro(QStringLiteral("One packet"), {MacroFixture::packetLine(MacroFixture::packet(1, 1))});
    if (!fixture.isValid()) {
        std::fprintf(stderr, "fixture database: %s\n", qPrintable(fixture.error()));
        return 1;
    }

    MacroRuntime runtime;
    runtime.setDatabase(fixture.db().connectionName(), fixture.path());
    QStringList errors;
    runtime.setMonitor([&errors](const MonitorLine &l) {
        if (l.origin != MonitorOrigin::System)
            errors.append(l.origin + QLatin1Char(' ') + l.macro + QLatin1Char(' ') + l.comments);
    });
    qint64 packets = 0;
    QElapsedTimer clock;
    qint64 firstPacketNs = -1;
    runtime.setPacketSender([&](const QByteArray &) {
        if (firstPacketNs < 0)
            firstPacketNs = clock.nsecsElapsed();
        ++packets;
    });
    auto runUntilFree = [&runtime] {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (runtime.allSlotsFree() && runtime.dispatcher().queue().isEmpty())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
    };

    // Warm-up: starts taskloom.
    runtime.RunMacro(QStringLiteral("One packet"));
    runUntilFree();

    // From queueing one macro to its first packet on the send function.
    QList<double> startMs;
    for (int i = 0; i < startRuns; ++i) {
        firstPacketNs = -1;
        clock.start();
        runtime.RunMacro(QStringLiteral("One packet"));
        runUntilFree();
        startMs.append(double(firstPacketNs) / 1e6);
    }
    std::sort(startMs.begin(), startMs.end());

    qint64 allStartedNs = -1;
    QObject::connect(&runtime.macroSlots(), &MacroSlots::nameChanged, &runtime, [&](int, const QString &) {
        if (runtime.macroSlots().occupiedCount() == macros && allStartedNs < 0)
            allStartedNs = clock.nsecsElapsed();
    });
    constexpr int Rounds = 3;
    BenchRounds rate;
    BenchRounds allStartedMs;
    for (int round = 0; round < Rounds; ++round) {
        packets = 0;
        allStartedNs = -1;
        clock.start();
        for (const QString &name : std::as_const(names))
            runtime.RunMacro(name);
        runUntilFree();
        rate.add(double(packets) * 1e9 / double(clock.nsecsElapsed()));
        if (allStartedNs >= 0)
            allStartedMs.add(double(allStartedNs) / 1e6);
    }

    if (!errors.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("macro runtime, %d macro(s) of %d bus lines, no waits, queued at once\n", macros, lines);
    std::printf("  %lld packets a round reached the send function, packets/s: %s = %.0f x the bus rate\n",
                static_cast<long long>(packets), qPrintable(rate.summary()),
                rate.median() / BenchRounds::BusPacketsPerSecond);
    if (allStartedMs.count() > 0)
        std::printf("  all %d running after (ms): %s (one start per 10 ms tick)\n", macros,
                    qPrintable(allStartedMs.summary()));
    std::printf("  queue to first packet, one macro, %d runs: median %.1f ms, max %.1f ms\n", startRuns,
                startMs.value(startMs.size() / 2), startMs.isEmpty() ? 0.0 : startMs.last());
    return 0;
}
