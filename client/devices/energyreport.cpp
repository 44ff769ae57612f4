/*
 * Builds the energy-usage table from the monitor log and runs that build on a worker thread. start
 * creates one thread that calls build with the shared cancel flag and a throttled progress
 * callback. It then queues the thread's cleanup and the finished signal back onto this object's
 * thread. build first reads area names, channel names and each channel's full-load wattage from
 * the configuration into memory. It then counts the matching monitor-log events and walks them in
 * time order, writing one row per event into a new table inside a single transaction that is
 * committed only after the table swap.
 */
#include "energyreport.h"

#include "configdatabase.h"
#include "monitorlogdatabase.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// What the report needs to know of one area and channel.
struct ChannelLoad
{
    double wattsAtFull = 0; // sum of Number x RatedWattage over the fitting types
    QString areaName;
    QString channelName;
};

// Keeps the low 16 bits of each number in one key: area 3 and channel 5 give 0x00030005.
quint32 key(qint64 area, qint64 channel)
{
    return quint32((area & 0xFFFF) << 16 | (channel & 0xFFFF));
}

// Gives an Outcome with ok and cancelled false and the error text "what: why".
EnergyReport::Outcome failed(const QString &what, const QString &why)
{
    EnergyReport::Outcome outcome;
    outcome.error = what + QStringLiteral(": ") + why;
    return outcome;
}

} // namespace

EnergyReport::EnergyReport(QObject *parent) : QObject(parent)
{
    // Registering Outcome lets it travel through queued connections of the finished signal.
    qRegisterMetaType<EnergyReport::Outcome>();
}

EnergyReport::~EnergyReport()
{
    if (m_thread) {
        // The flag makes build roll back before its next event row; wait then blocks until the
        // thread has ended.
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

EnergyReport::Paths EnergyReport::sitePaths()
{
    return {MonitorLogDatabase::path(), ConfigDatabase::path(),
            SiteFolder::path(QStringLiteral("energyusage.db"))};
}

bool EnergyReport::start(const Paths &paths, const QDate &from, const QDate &to)
{
    if (m_thread)
        return false;
    m_cancel = false;
    // This lambda runs on the new thread. The paths and dates are copied in, while m_cancel is
    // read through this.
    m_thread = QThread::create([this, paths, from, to] {
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        const Outcome outcome =
            build(paths, from, to, m_cancel, [this, &sinceProgress](qint64 done, qint64 total) {
                // Progress is signalled at most about once per 100 ms, but the final call with
                // done equal to total always goes through.
                if (done == total || sinceProgress.elapsed() >= 100) {
                    sinceProgress.restart();
                    emit progress(done, total);
                }
            });
        // The worker returns and this cleanup runs on the object's own thread. It waits for the
        // thread to end, deletes it and clears m_thread before finished, so a slot on finished can
        // already start a new report.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                m_thread->wait();
                delete m_thread;
                m_thread = nullptr;
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
    return true;
}

EnergyReport::Outcome EnergyReport::build(const Paths &paths, const QDate &from, const QDate &to,
                                          const std::atomic<bool> &cancel,
                                          const std::function<void(qint64, qint64)> &progress)
{
    // The fittings and names of every channel, read once.
    QHash<quint32, ChannelLoad> channels;
    QHash<qint64, QString> areaNames;
    {
        // The configuration connection lives only in this block and is closed before the other two
        // databases open.
        SqliteDatabase config(paths.configuration, SqliteDatabase::Mode::ReadOnly);
        if (!config.isOpen())
            return failed(QStringLiteral("The configuration database could not be opened"),
                          config.errorText());
        QSqlQuery query(config.db());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT Area, AreaName FROM AreaNames ORDER BY rowid")))
            return failed(QStringLiteral("The area names could not be read"), query.lastError().text());
        // For each area, only the first name in rowid order is kept, and later rows for that area
        // are ignored.
        while (query.next())
            if (!areaNames.contains(query.value(0).toLongLong()))
                areaNames.insert(query.value(0).toLongLong(), query.value(1).toString());
        if (!query.exec(QStringLiteral("SELECT Area, Channel, Channelname FROM AreaChannels ORDER BY rowid")))
            return failed(QStringLiteral("The channel names could not be read"), query.lastError().text());
        // operator[] creates the entry if it is missing. For each channel, the first non-empty
        // name in rowid order is kept.
        while (query.next()) {
            ChannelLoad &channel = channels[key(query.value(0).toLongLong(), query.value(1).toLongLong())];
            if (channel.channelName.isEmpty())
                channel.channelName = query.value(2).toString();
        }
        // A fitting whose type is gone has no wattage: it counts 0.
        if (!query.exec(QStringLiteral("SELECT f.Area, f.Channel, f.Number, COALESCE(t.RatedWattage, 0) "
                                       "FROM LampFittingsonChannel f LEFT JOIN LampFittings t "
                                       "ON t.LampFitting_ID = f.LampFitting_ID")))
            return failed(QStringLiteral("The lamps on channels could not be read"),
                          query.lastError().text());
        // Fittings on the same channel add up: 4 lamps of 60 W and 2 of 100 W give 440 W at full.
        // A channel with fittings but no name row still gets an entry, with an empty name.
        while (query.next())
            channels[key(query.value(0).toLongLong(), query.value(1).toLongLong())].wattsAtFull +=
                query.value(2).toDouble() * query.value(3).toDouble();
    }

    SqliteDatabase monitor(paths.monitorLog, SqliteDatabase::Mode::ReadOnly);
    if (!monitor.isOpen())
        return failed(QStringLiteral("The monitor log could not be opened"), monitor.errorText());
    SqliteDatabase energy(paths.energy, SqliteDatabase::Mode::Create);
    if (!energy.isOpen())
        return failed(QStringLiteral("The energy database could not be opened"), energy.errorText());

    // The whole end day belongs to the period.
    const QString fromText = from.toString(Qt::ISODate);
    // The upper bound is the next day's midnight and is compared with <. With equal start and end
    // dates, the range is exactly that one day.
    const QString toText = to.addDays(1).toString(Qt::ISODate);
    const QString where =
        QStringLiteral(" FROM EventLog WHERE TimeDateStamp >= ? AND TimeDateStamp < ? AND "
                       "Area IS NOT NULL AND Channel IS NOT NULL AND ChannelLevel IS NOT NULL");
    QSqlQuery events(monitor.db());
    events.setForwardOnly(true);
    // The count is taken first, only so that progress has a total.
    events.prepare(QStringLiteral("SELECT COUNT(*)") + where);
    events.addBindValue(fromText);
    events.addBindValue(toText);
    if (!events.exec() || !events.next())
        return failed(QStringLiteral("The monitor log could not be read"), events.lastError().text());
    const qint64 total = events.value(0).toLongLong();
    // finish releases the query so that events can be prepared again below.
    events.finish();

    QSqlDatabase out = energy.db();
    QSqlQuery write(out);
    if (!out.transaction())
        return failed(QStringLiteral("The energy database could not be written"), out.lastError().text());
    // Every failure after the transaction starts goes through abandon: the write statement is
    // released first, then the transaction is rolled back.
    const auto abandon = [&](const QString &what, const QString &why) {
        write.finish();
        out.rollback();
        return failed(what, why);
    };
    // Any EnergyUsage_new left over from an earlier run is dropped; the current EnergyUsage is not
    // touched until the swap.
    if (!write.exec(QStringLiteral("DROP TABLE IF EXISTS EnergyUsage_new")) ||
        !write.exec(QStringLiteral(
            "CREATE TABLE EnergyUsage_new (ID INTEGER, DateTimeStamp TEXT, Area INTEGER, "
            "AreaName TEXT, Channel INTEGER, ChannelName TEXT, Level INTEGER, PowerUsage REAL)")))
        return abandon(QStringLiteral("The energy database could not be written"), write.lastError().text());
    write.prepare(QStringLiteral(
        "INSERT INTO EnergyUsage_new (ID, DateTimeStamp, Area, AreaName, Channel, ChannelName, "
        "Level, PowerUsage) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));

    // Rows come out in time order, with ties broken by ID.
    events.prepare(QStringLiteral("SELECT ID, TimeDateStamp, Area, Channel, ChannelLevel") + where +
                   QStringLiteral(" ORDER BY TimeDateStamp, ID"));
    events.addBindValue(fromText);
    events.addBindValue(toText);
    if (!events.exec())
        return abandon(QStringLiteral("The monitor log could not be read"), events.lastError().text());
    qint64 done = 0;
    if (progress)
        progress(0, total);
    while (events.next()) {
        // Cancel is checked before each row, and the rollback throws away the half-built table.
        if (cancel) {
            Outcome outcome = abandon(QStringLiteral("The report was cancelled"),
                                      QStringLiteral("the previous report is kept"));
            outcome.cancelled = true;
            return outcome;
        }
        const qint64 area = events.value(2).toLongLong();
        const qint64 channel = events.value(3).toLongLong();
        const qint64 level = events.value(4).toLongLong();
        // An area and channel with no configuration entry get a default ChannelLoad: 0 W and an
        // empty channel name.
        const ChannelLoad load = channels.value(key(area, channel));
        write.addBindValue(events.value(0));
        write.addBindValue(events.value(1));
        write.addBindValue(area);
        write.addBindValue(areaNames.value(area));
        write.addBindValue(channel);
        write.addBindValue(load.channelName);
        write.addBindValue(level);
        // Level times full wattage over 100, rounded through float: level 50 on a 440 W channel
        // gives 220.
        write.addBindValue(double(float(double(level) * load.wattsAtFull / 100.0)));
        if (!write.exec())
            return abandon(QStringLiteral("The energy database could not be written"),
                           write.lastError().text());
        ++done;
        // Progress goes out every 1000 rows and at the row that reaches total.
        if (progress && (done % 1000 == 0 || done == total))
            progress(done, total);
    }
    // This catches a read error that ended the loop early, so it is not taken for a short report.
    if (events.lastError().isValid())
        return abandon(QStringLiteral("The monitor log could not be read"), events.lastError().text());
    events.finish();
    write.finish();
    // The old table is dropped and the new one renamed inside the same transaction, so the old
    // table is kept unless the commit succeeds.
    if (!write.exec(QStringLiteral("DROP TABLE IF EXISTS EnergyUsage")) ||
        !write.exec(QStringLiteral("ALTER TABLE EnergyUsage_new RENAME TO EnergyUsage")))
        return abandon(QStringLiteral("The energy database could not be written"), write.lastError().text());
    write.finish();
    if (!out.commit())
        return abandon(QStringLiteral("The energy database could not be written"), out.lastError().text());
    Outcome outcome;
    outcome.ok = true;
    outcome.rows = done;
    return outcome;
}
