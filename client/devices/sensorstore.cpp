/*
 * Reads and writes the sensor set-up in the configuration database through m_db, and mirrors each
 * add or save into a separate sensor-log database. Values always go in as bound parameters, and
 * every failure fills the caller's optional error string through failed(). addSensor and
 * saveSensor write the Sensors row first and only then call writeSensorLog, which copies that row
 * into TBLSensors and appends a history row to TBLSensorChanged. A failed configuration write
 * therefore never reaches the log, and deleteSensor touches only the configuration table.
 */
#include "sensorstore.h"

#include "clock.h"
#include "datetext.h"
#include "sensorlogwriter.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The column order here is the order in which sensorOf reads by index, so a column added or moved
// here must be matched there.
const QString SensorColumns = QStringLiteral(
    "SELECT SensorBoxNum, SensorDesc, Calibration, Lastcalibrated, LogthisSensor FROM Sensors");

// Builds a Sensor from the current row by position: the date is parsed from its ISO text, and any
// non-zero LogthisSensor value counts as logged.
SensorStore::Sensor sensorOf(const QSqlQuery &query)
{
    return {query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble(),
            DateText::fromIso(query.value(3).toString()), query.value(4).toInt() != 0};
}

// Always returns false, so a caller can write "return query.exec() || failed(query, error)" and
// get the exec result back.
bool failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

// Compares factors relative to the larger magnitude, with a floor of 1e-9 for values near zero.
// For example, 1.5 and 1.5000000001 differ by 1e-10, below 1.5e-9, so they are the same. 1000 and
// 1000.01 differ by 0.01, far above 1e-6, so they differ.
bool sameNumber(double a, double b)
{
    return qAbs(a - b) <= 1e-9 * qMax(1.0, qMax(qAbs(a), qAbs(b)));
}

} // namespace

QList<SensorStore::Sensor> SensorStore::sensors(QString *error) const
{
    QList<Sensor> list;
    QSqlQuery query(m_db);
    // Rows are read once and in order, so the driver need not keep them for scrolling back.
    query.setForwardOnly(true);
    // (LogthisSensor <> 0) yields 1 or 0, so DESC puts logged rows first whatever non-zero value
    // marks them.
    if (!query.exec(SensorColumns + QStringLiteral(" ORDER BY (LogthisSensor <> 0) DESC, SensorBoxNum"))) {
        failed(query, error);
        // A failed query returns an empty list, the same as an empty table; only the error text
        // tells the two apart.
        return list;
    }
    while (query.next())
        list << sensorOf(query);
    return list;
}

std::optional<SensorStore::Sensor> SensorStore::sensor(int box, QString *error) const
{
    QSqlQuery query(m_db);
    query.prepare(SensorColumns + QStringLiteral(" WHERE SensorBoxNum = ?"));
    query.addBindValue(box);
    if (!query.exec()) {
        failed(query, error);
        return std::nullopt;
    }
    // If no row has this box, the result is nullopt and error is left untouched, which is how
    // saveSensor tells Missing from Failed.
    if (!query.next())
        return std::nullopt;
    return sensorOf(query);
}

int SensorStore::interval(QString *error) const
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT SensorInterval FROM SensorInterval"))) {
        failed(query, error);
        return 0;
    }
    // Only the first row returned is read.
    if (query.next())
        return query.value(0).toInt();
    // For an empty table, the default row 1 is inserted and 1 is returned even if the insert
    // fails; that failure shows only in error.
    if (!query.exec(QStringLiteral("INSERT INTO SensorInterval (SensorInterval) VALUES (1)")))
        failed(query, error);
    return 1;
}

bool SensorStore::storeInterval(int seconds, QString *error) const
{
    // Only the first row counts, and a table without a row stays without.
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE SensorInterval SET SensorInterval = ? WHERE rowid = (SELECT "
                                 "MIN(rowid) FROM SensorInterval)"));
    query.addBindValue(seconds);
    // A successful UPDATE that matches no row also returns true.
    return query.exec() || failed(query, error);
}

SensorStore::Result SensorStore::addSensor(int box, const QString &description, QString *error) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM Sensors WHERE SensorBoxNum = ?"));
    query.addBindValue(box);
    // A count query that cannot execute or returns no row is a failure, not an absent box.
    if (!query.exec() || !query.next()) {
        failed(query, error);
        return Result::Failed;
    }
    if (query.value(0).toInt() > 0)
        return Result::Duplicate;

    // A new sensor always starts with factor 1, is logged, and takes the current time as its last
    // calibration.
    const Sensor sensor{box, description, 1, Clock::now(), true};
    query.prepare(
        QStringLiteral("INSERT INTO Sensors (SensorBoxNum, SensorDesc, Calibration, Lastcalibrated, "
                       "LogthisSensor) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(sensor.box);
    query.addBindValue(sensor.description);
    query.addBindValue(sensor.calibration);
    query.addBindValue(DateText::iso(sensor.lastCalibrated));
    query.addBindValue(1);
    if (!query.exec()) {
        failed(query, error);
        return Result::Failed;
    }
    // The sensor is marked as added, with both change flags set, so its first history row records
    // the description and the factor as new.
    return writeSensorLog(sensor, true, true, true, error) ? Result::Done : Result::Failed;
}

SensorStore::Result SensorStore::saveSensor(int box, const QString &description, double calibration,
                                            bool logged, const QString &loadedDescription,
                                            double loadedCalibration, QString *error) const
{
    const std::optional<Sensor> stored = sensor(box, error);
    if (!stored)
        return error && !error->isEmpty() ? Result::Failed : Result::Missing;
    Sensor sensor{box, description, calibration, Clock::now(), logged};
    // An empty description becomes "Box " plus the number, e.g. box 7 is saved as "Box 7".
    if (sensor.description.isEmpty())
        sensor.description = QStringLiteral("Box ") + QString::number(stored->box);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE Sensors SET SensorDesc = ?, Calibration = ?, Lastcalibrated = ?, "
                                 "LogthisSensor = ? WHERE SensorBoxNum = ?"));
    query.addBindValue(sensor.description);
    query.addBindValue(sensor.calibration);
    query.addBindValue(DateText::iso(sensor.lastCalibrated));
    query.addBindValue(sensor.logged ? 1 : 0);
    query.addBindValue(box);
    if (!query.exec()) {
        failed(query, error);
        return Result::Failed;
    }
    // The change flags compare the saved values with those the caller loaded, not with the stored
    // row.
    return writeSensorLog(sensor, false, sensor.description != loadedDescription,
                          !sameNumber(sensor.calibration, loadedCalibration), error)
               ? Result::Done
               : Result::Failed;
}

SensorStore::Result SensorStore::deleteSensor(int box, QString *error) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM Sensors WHERE SensorBoxNum = ?"));
    query.addBindValue(box);
    if (!query.exec()) {
        failed(query, error);
        return Result::Failed;
    }
    // If no row was deleted, the box was not set up and the result is Missing; the sensor log is
    // not touched.
    return query.numRowsAffected() > 0 ? Result::Done : Result::Missing;
}

bool SensorStore::writeSensorLog(const Sensor &sensor, bool added, bool descriptionChanged,
                                 bool calibrationChanged, QString *error) const
{
    // The sensor-log database is opened on each call, and its tables are created below on first
    // use.
    SqliteDatabase log(SensorLogWriter::path(), SqliteDatabase::Mode::Create);
    if (!log.isOpen()) {
        if (error)
            *error = log.errorText();
        return false;
    }
    QSqlQuery query(log.db());
    // The second CREATE runs only after the first succeeds, and either failure reports through the
    // same query.
    if (!query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS TBLSensors (SensorBoxNum INTEGER PRIMARY KEY, "
            "SensorDesc TEXT, Calibration REAL, Lastcalibrated TEXT, LogthisSensor INTEGER)")) ||
        !query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TBLSensorChanged (SensorBoxNumber INTEGER, "
                                   "DateTimeStamp TEXT, Calibration REAL, Description TEXT, "
                                   "DescriptionChanged INTEGER, CalibrationChanged INTEGER)")))
        return failed(query, error);

    const QString stamp = DateText::iso(sensor.lastCalibrated);
    // The copy keeps the row of a box that was added before; a save edits it.
    query.prepare(
        added ? QStringLiteral("INSERT OR IGNORE INTO TBLSensors (SensorDesc, Calibration, "
                               "Lastcalibrated, LogthisSensor, SensorBoxNum) VALUES (?, ?, ?, ?, ?)")
              : QStringLiteral("UPDATE TBLSensors SET SensorDesc = ?, Calibration = ?, Lastcalibrated = ?, "
                               "LogthisSensor = ? WHERE SensorBoxNum = ?"));
    // Both statements list the box last, so this one binding order serves insert and update alike.
    query.addBindValue(sensor.description);
    query.addBindValue(sensor.calibration);
    query.addBindValue(stamp);
    query.addBindValue(sensor.logged ? 1 : 0);
    query.addBindValue(sensor.box);
    if (!query.exec())
        return failed(query, error);

    query.prepare(
        QStringLiteral("INSERT INTO TBLSensorChanged (SensorBoxNumber, DateTimeStamp, Calibration, "
                       "Description, DescriptionChanged, CalibrationChanged) VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(sensor.box);
    query.addBindValue(stamp);
    // An added sensor's history row leaves the factor empty.
    query.addBindValue(added ? QVariant() : QVariant(sensor.calibration));
    query.addBindValue(sensor.description);
    query.addBindValue(descriptionChanged ? 1 : 0);
    query.addBindValue(calibrationChanged ? 1 : 0);
    // The history row is appended even when neither change flag is set.
    return query.exec() || failed(query, error);
}
