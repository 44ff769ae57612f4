/*
 * Empties and trims the two SQLite log files. The reset functions delete every row of their tables
 * on demand. The object runs a single-shot timer that trims each log down to its configured
 * maximum, first after FirstTrimMs and then every TrimIntervalMs. The timer is restarted only
 * after a trim finishes, so trims never overlap. Trim failures are reported through failed.
 */
#include "loghousekeeping.h"

#include "clientsettings.h"
#include "numbertext.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool emptyTables(const QString &path, const QStringList &tables, const QString &what, QString *error)
{
    // A missing file is an error for a reset, whereas trimTable treats it as nothing to trim.
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("The %1 file %2 could not be found").arg(what, path);
        return false;
    }
    SqliteDatabase file(path, SqliteDatabase::Mode::ReadWrite);
    if (!file.isOpen()) {
        *error = QStringLiteral("The %1 file %2 cannot be opened: %3").arg(what, path, file.errorText());
        return false;
    }
    // The tables are emptied one by one with no transaction, so a failure on the second table
    // leaves the first already empty.
    for (const QString &table : tables) {
        QSqlQuery remove(file.db());
        if (!remove.exec(QStringLiteral("DELETE FROM %1").arg(table))) {
            *error = QStringLiteral("The %1 file %2 cannot be emptied: %3")
                         .arg(what, path, remove.lastError().text());
            return false;
        }
    }
    return true;
}

} // namespace

LogHousekeeping::LogHousekeeping(const ClientSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    m_timer.setSingleShot(true);
    // Restarting the single-shot timer inside the timeout measures each interval from the end of
    // the previous trim.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        trimLogs();
        m_timer.start(TrimIntervalMs);
    });
    m_timer.start(FirstTrimMs);
}

QString LogHousekeeping::monitorLogPath()
{
    return SiteFolder::path(QStringLiteral("master/monitorlog.db"));
}

QString LogHousekeeping::sensorLogPath()
{
    return SiteFolder::path(QStringLiteral("sensorlog.db"));
}

bool LogHousekeeping::resetMonitorLog(QString *error)
{
    return emptyTables(monitorLogPath(), {QStringLiteral("EventLog")}, QStringLiteral("Monitor Log"), error);
}

bool LogHousekeeping::resetSensorLog(QString *error)
{
    return emptyTables(sensorLogPath(), {QStringLiteral("TBLSensorChanged"), QStringLiteral("TBLSensorLog")},
                       QStringLiteral("Sensor Log"), error);
}

// Returns the number of rows removed. It returns 0 when trimming is off, the file or table is
// missing, or a lock stops the count. It returns -1, with error filled, on any other failure.
qint64 LogHousekeeping::trimTable(const QString &path, const QString &table, qint64 maximum, QString *error)
{
    // A maximum of zero or less turns trimming off for that log.
    if (maximum <= 0 || !QFileInfo(path).isFile())
        return 0;
    // The trim runs on the window's thread: a file another program holds is left for the next
    // trim rather than waited for.
    SqliteDatabase file(path, SqliteDatabase::Mode::ReadWrite, HeldFileWaitMs);
    if (!file.isOpen()) {
        *error = QStringLiteral("%1 cannot be opened: %2").arg(path, file.errorText());
        return -1;
    }
    if (!file.db().tables().contains(table))
        return 0;
    QSqlQuery count(file.db());
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !count.next()) {
        if (SqliteDatabase::isLockError(count.lastError()))
            return 0;
        *error = QStringLiteral("%1 of %2 cannot be counted: %3").arg(table, path, count.lastError().text());
        return -1;
    }
    // With 12500 rows and a maximum of 10000 the excess is 2500; with a BatchRows of 1000 that
    // makes batches of 1000, 1000 and 500. An excess of zero or less removes nothing.
    qint64 excess = count.value(0).toLongLong() - maximum;
    qint64 removed = 0;
    // Each batch is one statement of its own, so the writers of the log wait for one batch at most.
    QSqlQuery remove(file.db());
    // The lowest rowids are removed first, which are the oldest rows when rows are only ever
    // appended.
    remove.prepare(
        QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 ORDER BY rowid LIMIT ?)")
            .arg(table));
    while (excess > 0) {
        const qint64 batch = std::min<qint64>(excess, BatchRows);
        remove.addBindValue(batch);
        if (!remove.exec()) {
            // A lock part-way through keeps the batches already removed and reports them; the rest
            // waits for the next trim.
            if (SqliteDatabase::isLockError(remove.lastError()))
                return removed;
            *error = QStringLiteral("The oldest rows of %1 in %2 cannot be removed: %3")
                         .arg(table, path, remove.lastError().text());
            return -1;
        }
        removed += batch;
        excess -= batch;
    }
    return removed;
}

void LogHousekeeping::trimLogs()
{
    const struct
    {
        QString path;
        QString table;
        QString maximum;
    } logs[] = {
        {monitorLogPath(), QStringLiteral("EventLog"), m_settings.maxMonitorLogRecords},
        {sensorLogPath(), QStringLiteral("TBLSensorLog"), m_settings.maxSensorLogRecords},
    };
    for (const auto &log : logs) {
        QString error;
        // The maximum text is read with leadingInt. A failure on the monitor log is emitted, and
        // the sensor log is still trimmed.
        if (trimTable(log.path, log.table, NumberText::leadingInt(log.maximum), &error) < 0)
            emit failed(error);
    }
}
