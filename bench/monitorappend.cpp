// Appends lines to the System Message Monitor with monitor logging on and the window shown, in
// rounds, and prints the lines per second and the slowest single append (median and spread over
// the rounds), and the rate as a multiple of what a saturated 9600-baud bus brings.

#include "benchrounds.h"
#include "benchsite.h"
#include "clock.h"
#include "datetext.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int storedRows()
{
    QSqlQuery count(MonitorLogDatabase::db());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM EventLog"));
    return count.next() ? count.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSite::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const BenchSite site;
    if (!site.isValid())
        return 1;

    constexpr int Rounds = 7;
    constexpr int LinesPerRound = 20000;
    MonitorListViewForm monitor;
    monitor.show();
    monitor.setLoggingEnabled(true);
    if (!monitor.writer().isOpen()) {
        std::fprintf(stderr, "the monitor-log database did not open\n");
        return 1;
    }

    BenchRounds rate;
    BenchRounds slowest;
    BenchRounds slowestTurn;
    QElapsedTimer total;
    QElapsedTimer one;
    int line = 0;
    for (int round = 0; round < Rounds; ++round) {
        qint64 slowestNs = 0;
        qint64 slowestTurnNs = 0;
        total.start();
        for (int i = 0; i < LinesPerRound; ++i, ++line) {
            const int preset = line % 96 + 1;
            // The stamp changes every second, as the callers' "now" does.
            const QString stamp = DateText::dateTime(Clock::now());
            one.start();
            monitor.MonitorAdditem(QStringLiteral("Comms"), QStringLiteral("1C 0C 20 03 00 00 FF A5"),
                                   QString(), stamp, QStringLiteral("Area 12 Preset %1").arg(preset),
                                   QStringLiteral("12"), QString::number(preset), QString(), QString());
            slowestNs = qMax(slowestNs, one.nsecsElapsed());
            if (i % 100 == 99) {
                one.start();
                QCoreApplication::processEvents(); // the window repaints as it would between packets
                slowestTurnNs = qMax(slowestTurnNs, one.nsecsElapsed());
            }
        }
        rate.add(LinesPerRound / (total.nsecsElapsed() / 1e9));
        slowest.add(slowestNs / 1e6);
        slowestTurn.add(slowestTurnNs / 1e6);
    }

    // The last lines reach the database within a turn or two of the event loop.
    QElapsedTimer settle;
    settle.start();
    int stored = storedRows();
    while (stored < line && settle.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        stored = storedRows();
    }
    monitor.setLoggingEnabled(false);

    std::printf("monitor append, logging on, window shown, %d lines a round\n", LinesPerRound);
    std::printf("  lines/s:              %s\n", qPrintable(rate.summary()));
    std::printf("  slowest append (ms):  %s\n", qPrintable(slowest.summary(2)));
    std::printf("  slowest turn (ms):    %s (the event loop between appends: painting, storing)\n",
                qPrintable(slowestTurn.summary(2)));
    std::printf("  %d rows stored of %d; %d lines shown\n", stored, line, monitor.model()->rowCount());
    const double ratio = rate.median() / BenchRounds::BusPacketsPerSecond;
    std::printf("  median rate = %.0f x the bus rate (%.0f lines/s); needed 167 x (20,000 lines/s) and no "
                "append over 5 ms: %s\n",
                ratio, BenchRounds::BusPacketsPerSecond,
                ratio >= 20000 / BenchRounds::BusPacketsPerSecond && slowest.median() <= 5 ? "yes" : "NO");
    return stored == line ? 0 : 1;
}
