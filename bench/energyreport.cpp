// The energy-usage report over a monitor log of 1,000,000 channel-level events (ten days, 64
// channels with fittings of two types), run the way the window runs it: on its own thread while
// the user-interface thread keeps a 5 ms timer going. Prints the rows per second and the longest
// stall of the user-interface thread (the time between two of its timer ticks beyond the 5 ms).

#include "energyreport.h"
#include "benchsite.h"
#include "configdatabase.h"
#include "monitorlogdatabase.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int Events = 1000000;
constexpr int TickMs = 5;

// Builds the fixture in the site folder: a blank configuration with two fitting types on 64
// channels, then a monitor log of Events level reports. It returns false, with the error text, at
// the first failed step.
bool fill(QString *error)
{
    SiteFolder::masterDir();
    if (!ConfigDatabase::createBlank(ConfigDatabase::path(), error))
        return false;
    {
        SqliteDatabase config(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
        QSqlQuery query(config.db());
        if (!query.exec(
                QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                               "VALUES (1, 'T8 58', 58), (2, 'T8 36', 36)"))) {
            *error = query.lastError().text();
            return false;
        }
        query.prepare(
            QStringLiteral("INSERT INTO LampFittingsonChannel (Area, Channel, Number, LampFitting_ID) "
                           "VALUES (?, ?, ?, ?)"));
        // Eight areas of eight channels, with Number equal to the channel. Odd channels get
        // fitting 2 (36 W) and even ones fitting 1 (58 W); for example, channel 3 gives 1 + 3 % 2
        // = 2.
        for (int area = 1; area <= 8; ++area)
            for (int channel = 1; channel <= 8; ++channel) {
                query.addBindValue(area);
                query.addBindValue(channel);
                query.addBindValue(channel);
                query.addBindValue(1 + channel % 2);
                query.exec();
            }
    }
    if (!MonitorLogDatabase::open(error))
        return false;
    // The inserts run inside a lambda so that MonitorLogDatabase::close below runs both when the
    // fill succeeds and when it returns early.
    const bool filled = [error] {
        QSqlDatabase log = MonitorLogDatabase::db();
        // All million inserts go into one transaction; a failed insert returns before the commit.
        log.transaction();
        QSqlQuery insert(log);
        insert.prepare(QStringLiteral("INSERT INTO EventLog (Origin, TimeDateStamp, Comments, Area, Channel, "
                                      "ChannelLevel) VALUES ('Comms', ?, 'level report', ?, ?, ?)"));
        const QDateTime start(QDate(2026, 3, 1), QTime(0, 0));
        for (int i = 0; i < Events; ++i) {
            // Events are 864 ms apart, so 1,000,000 of them span 864,000 s, which is ten days from
            // 1 March.
            insert.addBindValue(start.addMSecs(qint64(i) * 864).toString(Qt::ISODate)); // ten days
            insert.addBindValue(1 + i % 8);
            // The area cycles 1 to 8 with every event, and the channel steps 1 to 9 every eight
            // events, so event 8 is area 1, channel 2. The level is i % 101, which runs from 0 to
            // 100.
            insert.addBindValue(1 + (i / 8) % 9); // channel 9 carries no fittings
            insert.addBindValue(i % 101);
            if (!insert.exec()) {
                *error = insert.lastError().text();
                return false;
            }
        }
        return log.commit();
    }();
    MonitorLogDatabase::close();
    return filled;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchSite site;
    if (!site.isValid())
        return 1;
    QString error;
    std::printf("filling a monitor log of %d level events...\n", Events);
    if (!fill(&error)) {
        std::fprintf(stderr, "fixture failed: %s\n", qPrintable(error));
        return 1;
    }

    EnergyReport report;
    EnergyReport::Outcome outcome;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    // restart returns the time since the previous tick and starts the count again, so longestGap
    // ends as the widest spacing between two ticks on this thread.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    // The report's outcome is kept and the event loop ends, so app.exec below returns only once
    // finished has been emitted.
    QObject::connect(&report, &EnergyReport::finished, [&](const EnergyReport::Outcome &o) {
        outcome = o;
        app.quit();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start(TickMs);
    // The date range covers the ten days that fill wrote.
    report.start(EnergyReport::sitePaths(), QDate(2026, 3, 1), QDate(2026, 3, 10));
    app.exec();
    // The elapsed time runs from just before start to the end of the loop, so it includes the
    // delivery of finished.
    const double seconds = double(clock.elapsed()) / 1000.0;
    if (!outcome.ok) {
        std::fprintf(stderr, "report failed: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("report rows:                 %lld in %.2f s\n", static_cast<long long>(outcome.rows),
                seconds);
    std::printf("rows per second:             %.0f\n", double(outcome.rows) / seconds);
    // A gap no longer than one tick is no stall, so the excess is clamped at 0; for example, a 12
    // ms gap reports 7 ms.
    std::printf("longest UI-thread stall:     %lld ms beyond the %d ms tick (limit 50 ms)\n",
                static_cast<long long>(qMax<qint64>(0, longestGap - TickMs)), TickMs);
    return 0;
}
