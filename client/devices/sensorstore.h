#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The sensor set-up as the sensor windows read and write it: table Sensors and the interval
// of the configuration database, and the copy TBLSensors and history TBLSensorChanged of the
// sensor-log database sensorlog.db (created with its tables when missing). Every value is bound.
class SensorStore
{
public:
    struct Sensor
    {
        int box = 0;
        QString description;
        double calibration = 1;
        QDateTime lastCalibrated;
        bool logged = false;
    };

    enum class Result
    {
        Done,
        Duplicate,
        Missing,
        Failed
    };

    explicit SensorStore(const QSqlDatabase &db) : m_db(db) {}

    // Every sensor, those marked for logging first, each group in ascending box order.
    QList<Sensor> sensors(QString *error) const;
    std::optional<Sensor> sensor(int box, QString *error) const;

    // The logging interval; a missing row is created with 1 s first.
    int interval(QString *error) const;
    bool storeInterval(int seconds, QString *error) const;

    // A new sensor, logged, factor 1, with its copy and history row in the sensor log. Duplicate:
    // the box is already set up and nothing is written. Failed: nothing is written to the sensor
    // log either.
    Result addSensor(int box, const QString &description, QString *error) const;

    // Saves the properties of a sensor with a history row that says whether the description and
    // the factor changed (factors compared as numbers). Missing: no such sensor, nothing written.
    Result saveSensor(int box, const QString &description, double calibration, bool logged,
                      const QString &loadedDescription, double loadedCalibration, QString *error) const;

    Result deleteSensor(int box, QString *error) const;

private:
    bool writeSensorLog(const Sensor &sensor, bool added, bool descriptionChanged, bool calibrationChanged,
                        QString *error) const;

    QSqlDatabase m_db;
};
