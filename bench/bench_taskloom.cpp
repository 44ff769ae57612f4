// Macro throughput through the real taskloom child process: N macros of L bus lines with no waits
// run side by side; prints the events per second the client handled, the round-trip time of one
// acknowledged event, and how far a 1 s wait drifts.
//
//   bench_taskloom [macros (30)] [lines per macro (1000)] [1 s wait runs (5)]

#include "benchrounds.h"
#include "macroclass.h"
#include "macrofixture.h"
#include "taskloomprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Stats
{
    QList<double> values;
    double percentile(double p)
    {
        if (values.isEmpty())
            return 0;
        std::sort(values.begin(), values.end());
        return values.at(qMin(values.size() - 1, qsizetype(p * double(values.size()))));
    }
    double mean() const
    {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.isEmpty() ? 0 : sum / double(values.size());
    }
};

// Runs the named macros side by side until every one has completed. Counts their events and
// measures the round trip: from the acknowledgement of a RunningCommandnumber (sent when its
// handler returns) to the arrival of the event that follows it in the same tick.
struct Run
{
    qint64 events = 0;
    qint64 elapsedNs = 0;
    Stats roundTripUs;
    bool ok = true;

    Run(TaskloomProcess &process, const QString &path, const QStringList &names)
    {
        QElapsedTimer clock;
        QEventLoop loop;
        int running = int(names.size());
        QList<MacroClass *> objects;
        clock.start();
        for (const QString &name : names) {
            MacroClass *object = process.createObject();
            auto acked = std::make_shared<qint64>(-1);
            QObject::connect(object, &MacroClass::RunningCommandnumber, object,
                             [this, acked, &clock](int, const QString &) {
                                 ++events;
                                 *acked = clock.nsecsElapsed();
                             });
            QObject::connect(
                object, &MacroClass::RS232command, object, [this, acked, &clock](const QByteArray &) {
                    ++events;
                    if (*acked >= 0)
                        roundTripUs.values.append(double(clock.nsecsElapsed() - *acked) / 1000.0);
                    *acked = -1;
                });
            auto finish = [&running, &loop] {
                if (--running == 0)
                    loop.quit();
            };
            QObject::connect(object, &MacroClass::processcomplete, object, [this, finish] {
                ++events;
                finish();
            });
            QObject::connect(object, &MacroClass::serverLost, object, [this, finish](const QString &reason) {
                std::fprintf(stderr, "taskloom lost: %s\n", qPrintable(reason));
                ok = false;
                finish();
            });
            object->RunMacro(name, path);
            objects.append(object);
        }
        loop.exec();
        elapsedNs = clock.nsecsElapsed();
        qDeleteAll(objects);
    }

    double eventsPerSecond() const { return double(events) * 1e9 / double(elapsedNs); }
};

// How much longer than 1 s the wait of a line lasts, measured from the acknowledgement of its
// wait text to the arrival of the next line's first event.
double waitDriftMs(TaskloomProcess &process, const QString &path)
{
    QElapsedTimer clock;
    QEventLoop loop;
    qint64 waitAcked = -1;
    double drift = -1;
    MacroClass *object = process.createObject();
    QObject::connect(object, &MacroClass::RunningCommandnumber, object, [&](int line, const QString &text) {
        if (line == 1 && text.startsWith(QLatin1String("waits for")))
            waitAcked = clock.nsecsElapsed();
        else if (line == 2 && waitAcked >= 0 && drift < 0)
            drift = double(clock.nsecsElapsed() - waitAcked) / 1e6 - 1000.0;
    });
    QObject::connect(object, &MacroClass::processcomplete, &loop, &QEventLoop::quit);
    QObject::connect(object, &MacroClass::serverLost, &loop, &QEventLoop::quit);
    clock.start();
    object->RunMacro(QStringLiteral("Drift"), path);
    loop.exec();
    delete object;
    return drift;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int macros = args.size() > 1 ? args.at(1).toInt() : 30;
    const int lines = args.size() > 2 ? args.at(2).toInt() : 1000;
    const int driftRuns = args.size() > 3 ? args.at(3).toInt() : 5;

    QTemporaryDir dir;
    MacroFixture fixture(dir.filePath(QStringLiteral("vantorel.db")));
    const QStringList names = fixture.addBusMacros(macros, lines);
    fixture.addMacro(QStringLiteral("Drift"), {MacroFixture::packetLine(MacroFixture::packet(1, 1), 1.0),
                                               MacroFixture::packetLine(MacroFixture::packet(1, 2))});
    if (!fixture.isValid()) {
        std::fprintf(stderr, "fixture database: %s\n", qPrintable(fixture.error()));
        return 1;
    }

    TaskloomProcess process;
    // Warm-up: starts taskloom and touches the database once.
    const Run warmUp(process, fixture.path(), {QStringLiteral("Drift")});

    constexpr int Rounds = 3;
    BenchRounds singleRate;
    BenchRounds allRate;
    for (int round = 0; round < Rounds; ++round) {
        Run single(process, fixture.path(), {names.first()});
        Run all(process, fixture.path(), names);
        if (!single.ok || !all.ok)
            return 1;
        singleRate.add(single.eventsPerSecond());
        allRate.add(all.eventsPerSecond());
    }
    // The round trips of one more run of each.
    Run single(process, fixture.path(), {names.first()});
    Run all(process, fixture.path(), names);
    if (!single.ok || !all.ok)
        return 1;
    std::printf("taskloom, %d macro(s) of %d bus lines, no waits\n", macros, lines);
    std::printf("  one macro alone, events/s: %s = %.0f x the bus rate\n", qPrintable(singleRate.summary()),
                singleRate.median() / BenchRounds::BusPacketsPerSecond);
    std::printf("  %d side by side, events/s: %s = %.0f x the bus rate\n", macros,
                qPrintable(allRate.summary()), allRate.median() / BenchRounds::BusPacketsPerSecond);
    std::printf(
        "  round trip of one acknowledged event, one macro: median %.1f us, 99th percentile %.1f us\n",
        single.roundTripUs.percentile(0.5), single.roundTripUs.percentile(0.99));
    std::printf(
        "  round trip of one acknowledged event, %d macros: median %.1f us, 99th percentile %.1f us\n",
        macros, all.roundTripUs.percentile(0.5), all.roundTripUs.percentile(0.99));

    BenchRounds drift;
    for (int i = 0; i < driftRuns; ++i)
        drift.add(waitDriftMs(process, fixture.path()));
    std::printf("  1 s wait, drift (ms): %s\n", qPrintable(drift.summary(2)));
    return 0;
}
