/*
 * Stores each sensor reading as one row of TBLSensorLog. append opens the database file, creates
 * the table when it is missing, binds the five values into the insert and closes the file again.
 * Any step that fails goes through report, which emits failed only for the first failure in a row
 * of failures and is rearmed once a row is stored.
 */
#include "sensorlogwriter.h"

#include "datetext.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString CreateSql = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS TBLSensorLog (Sensorlog_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "SensorBoxnumber INTEGER, Description TEXT, LuxLevel REAL, CorrectedLuxLevel REAL, DateTimeStamp TEXT)");
const QString InsertSql = QStringLiteral(
    "INSERT INTO TBLSensorLog (SensorBoxnumber, Description, LuxLevel, CorrectedLuxLevel, DateTimeStamp) "
    "VALUES (?, ?, ?, ?, ?)");
} // namespace

QString SensorLogWriter::path()
{
    return SiteFolder::path(QStringLiteral("sensorlog.db"));
}

SensorLogWriter::SensorLogWriter(QObject *parent) : QObject(parent) {}

bool SensorLogWriter::append(int box, const QString &description, double lux, double correctedLux,
                             const QDateTime &when)
{
    // Opened and closed around each reading, as sensors answer a few times a minute at most.
    SqliteDatabase database(path(), SqliteDatabase::Mode::Create);
    if (!database.isOpen())
        return report(database.errorText());
    QSqlQuery query(database.db());
    // The create runs before every insert, so a table removed between readings is made again at
    // the next one.
    if (!query.exec(CreateSql))
        return report(query.lastError().text());
    query.prepare(InsertSql);
    query.addBindValue(box);
    // The description is stored with a leading space: a box described as "Hall" is stored as "
    // Hall".
    query.addBindValue(QStringLiteral(" ") + description);
    query.addBindValue(lux);
    query.addBindValue(correctedLux);
    query.addBindValue(DateText::iso(when));
    if (!query.exec())
        return report(query.lastError().text());
    // A stored row rearms report, so the next failure after a success is told again.
    m_failureReported = false;
    return true;
}

bool SensorLogWriter::report(const QString &reason)
{
    if (!m_failureReported) {
        m_failureReported = true;
        emit failed(QStringLiteral("Sensor reading not stored in %1: %2").arg(path(), reason.trimmed()));
    }
    return false;
}
