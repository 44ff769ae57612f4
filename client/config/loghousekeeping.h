#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class ClientSettings;

// Care of the two logs beside the configuration: the monitor log (master/monitorlog.db, table
// EventLog) and the sensor log (sensorlog.db, tables TBLSensorLog and TBLSensorChanged). Empties
// either on request, and keeps each no larger than the maximum of the settings ("Max Log Size";
// empty or 0 = no maximum) by removing its oldest rows in batches: shortly after start-up and
// then every ten minutes.
class LogHousekeeping : public QObject
{
    Q_OBJECT
public:
    static constexpr int TrimIntervalMs = 10 * 60 * 1000;
    static constexpr int FirstTrimMs = 60 * 1000;
    static constexpr int BatchRows = 5000;
    // How long a trim waits for a log another program holds before it leaves it for next time.
    static constexpr int HeldFileWaitMs = 100;

    explicit LogHousekeeping(const ClientSettings &settings, QObject *parent = nullptr);

    static QString monitorLogPath();
    static QString sensorLogPath();

    // Deletes every row; false (and why) when the file is missing or cannot be written.
    static bool resetMonitorLog(QString *error);
    static bool resetSensorLog(QString *error);

    // Removes the oldest rows of table beyond maximum rows (by insertion order); returns how many
    // went, or -1 (and why) on failure. A missing file or table is nothing to trim; a file another
    // program holds is left as it is (what was removed before it was held is counted).
    static qint64 trimTable(const QString &path, const QString &table, qint64 maximum, QString *error);

public slots:
    // Trims both logs to the maxima of the settings now.
    void trimLogs();

signals:
    // A trim that failed; for a monitor line.
    void failed(const QString &message);

private:
    const ClientSettings &m_settings;
    QTimer m_timer;
};
