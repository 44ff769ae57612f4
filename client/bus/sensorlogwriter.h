#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// Appends lux readings to the table TBLSensorLog of the sensor-log database sensorlog.db in the
// site folder; the file and the table are created when missing. Every value is bound. A failed
// write is reported once (failed()) until a reading is stored again; the caller goes on.
class SensorLogWriter : public QObject
{
    Q_OBJECT
public:
    static QString path();

    explicit SensorLogWriter(QObject *parent = nullptr);

    // One reading: box, " " + description, lux, lux x calibration, the moment it was heard.
    bool append(int box, const QString &description, double lux, double correctedLux, const QDateTime &when);

signals:
    void failed(const QString &message);

private:
    bool report(const QString &reason);

    bool m_failureReported = false;
};
