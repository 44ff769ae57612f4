// Appends 100,000 lines to the System Message Monitor with monitor logging on, the window shown,
// and prints the lines per second and the slowest single append.

#include "clock.h"
#include "datetext.h"
#include "monitorlistviewform.h"
#include "monitorlogdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir site;
    if (!site.isValid())
        return 1;
    qputenv("VANTOREL_HOME", site.path().toUtf8());

    constexpr int Lines = 100000;
    MonitorListViewForm monitor;
    monitor.show();
    monitor.setLoggingEnabled(true);
    if (!monitor.writer().isOpen()) {
        std::fprintf(stderr, "the monitor-log database did not open\n");
        return 1;
    }

    const QString stamp = DateText::dateTime(Clock::now());
    QElapsedTimer total;
    QElapsedTimer one;
    qint64 slowestNs = 0;
    total.start();
    for (int i = 0; i < Lines; ++i) {
        const int preset = i % 96 + 1;
        one.start();
        monitor.MonitorAdditem(QStringLiteral("Comms"), QStringLiteral("1C 0C 20 03 00 00 FF A5"), QString(), stamp,
                               QStringLiteral("Area 12 Preset %1").arg(preset), QStringLiteral("12"),
                               QString::number(preset), QString(), QString());
        slowestNs = qMax(slowestNs, one.nsecsElapsed());
        if (i % 100 == 99)
            QCoreApplication::processEvents(); // the window repaints as it would between packets
    }
    const double seconds = total.nsecsElapsed() / 1e9;

    QSqlQuery count(MonitorLogDatabase::db());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM EventLog"));
    const int stored = count.next() ? count.value(0).toInt() : -1;
    monitor.setLoggingEnabled(false);

    std::printf("monitor append with logging on: %d lines in %.2f s = %.0f lines/s; slowest append %.2f ms; "
                "%d rows stored; %d lines shown\n",
                Lines, seconds, Lines / seconds, slowestNs / 1e6, stored, monitor.model()->rowCount());
    return stored == Lines ? 0 : 1;
}
