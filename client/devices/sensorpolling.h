#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

class SensorTable;

// Asks the light sensors marked for logging for their lux reading, one sensor per tick of
// SensorloggingTimer, in ascending box order, once per logging interval. Before asking a sensor
// it judges the one asked on the previous tick: answered (its reading, corrected) or silent.
// The replies themselves reach SensorLux through the receive decoder.
//
// An interval of over a minute is counted in minute ticks, then the remaining seconds; an
// interval that is a whole number of minutes asks on the last minute tick itself.
class SensorPolling : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxInterval = 30000;
    static constexpr int MinuteMs = 60000;

    explicit SensorPolling(SensorTable &sensors, QObject *parent = nullptr);

    void setDatabase(const QSqlDatabase &db) { m_db = db; }
    // Vantorel::SendCustomCode.
    void setSender(std::function<void(const QString &packetText)> send) { m_send = std::move(send); }

    // Reloads the poll list, the calibration and description of every sensor and the interval
    // from the configuration database and re-arms the timer. False, with the reason in
    // reloadFailed(), when the database could not be read; the previous lists stay.
    bool GetSensorstoLog();

    // One tick of SensorloggingTimer (called by the timer; tests call it directly).
    void SensorloggingTimer_Timer();

    // Sends the lux request for a box (the properties window's refresh).
    void sendLuxRequest(int box);

    // The lux request for a box, as packet text for SendCustomCode.
    static QString luxRequestText(int box);

    int SensorIntervalMinutes() const { return m_minutes; }
    int SensorIntervalSeconds() const { return m_seconds; }
    int SensorPollCount() const { return m_pollCount; }
    int SensorPollList(int position) const;
    int SensorPollIndex() const { return m_pollIndex; }
    QTimer &SensorloggingTimer() { return m_timer; }

    // Stops the polling (the shutdown).
    void stop() { m_timer.stop(); }

signals:
    // The sensor at poll position row (1-based, which is its row in the sensor list) was judged:
    // answered with this corrected reading at that moment, or silent.
    void sensorJudged(int row, int box, bool answered, double correctedLux, const QDateTime &at);
    // The sensor at row is being asked; previousRow was asked before it.
    void sensorAsked(int previousRow, int row);
    void reloadFailed(const QString &reason);

private:
    void arm(int ms);

    SensorTable &m_sensors;
    QSqlDatabase m_db;
    std::function<void(const QString &)> m_send;
    QTimer m_timer;
    std::array<int, 256> m_pollList{};
    int m_pollCount = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_minuteCount = 0;
    int m_pollIndex = 0;
};
