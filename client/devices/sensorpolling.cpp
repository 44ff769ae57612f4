/*
 * Runs the light-sensor poll loop on a QTimer. GetSensorstoLog rebuilds the 1-based poll list,
 * pushes each sensor's calibration and description into SensorTable, and turns the interval into a
 * timer period. Each tick judges the sensor asked last and then asks the next one. SensorTable is
 * shared with the receive side: a lux of -1 written before asking means no reply came.
 */
#include "sensorpolling.h"

#include "clock.h"
#include "sensortable.h"

#include <QSqlError>
#include <QSqlQuery>

SensorPolling::SensorPolling(SensorTable &sensors, QObject *parent) : QObject(parent), m_sensors(sensors)
{
    m_timer.setObjectName(QStringLiteral("SensorloggingTimer"));
    connect(&m_timer, &QTimer::timeout, this, &SensorPolling::SensorloggingTimer_Timer);
}

QString SensorPolling::luxRequestText(int box)
{
    // The box is cut to its low byte and written as two uppercase hex digits, e.g. 10 gives "0A".
    const QString boxText = QStringLiteral("%1").arg(box & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("5C A5 ") + boxText + QStringLiteral(" 09 00 00 ff");
}

void SensorPolling::sendLuxRequest(int box)
{
    // Nothing is sent until a sender is set.
    if (m_send)
        m_send(luxRequestText(box));
}

int SensorPolling::SensorPollList(int position) const
{
    // Position 0 and any position past the count read as 0; slot 0 is never used.
    return position >= 1 && position <= m_pollCount ? m_pollList[std::size_t(position)] : 0;
}

void SensorPolling::arm(int ms)
{
    // A period of 0 never fires (a QTimer of 0 ms would fire at every turn of the event loop).
    if (ms <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(ms);
}

bool SensorPolling::GetSensorstoLog()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const auto fail = [&] {
        emit reloadFailed(QStringLiteral("The sensors to log could not be read: ") +
                          query.lastError().text());
        return false;
    };

    // The list is built in locals and copied into the members only after every query succeeded.
    std::array<int, 256> list{};
    int count = 0;
    // Box numbers outside 1..255 have no place in the tables nor in a request: they are skipped.
    if (!query.exec(
            QStringLiteral("SELECT SensorBoxNum FROM Sensors WHERE LogthisSensor <> 0 AND SensorBoxNum "
                           "BETWEEN 1 AND 255 ORDER BY SensorBoxNum")))
        return fail();
    // Positions start at 1, and at most SensorTable::LastBox boxes are kept.
    while (query.next() && count < SensorTable::LastBox)
        list[std::size_t(++count)] = query.value(0).toInt();

    if (!query.exec(QStringLiteral("SELECT SensorBoxNum, SensorDesc, Calibration FROM Sensors")))
        return fail();
    while (query.next())
        m_sensors.setSensorSetup(query.value(0).toInt(), query.value(2).toDouble(),
                                 query.value(1).toString());

    if (!query.exec(QStringLiteral("SELECT SensorInterval FROM SensorInterval")))
        return fail();
    int period = 0;
    if (query.next()) {
        const int interval = qBound(0, query.value(0).toInt(), MaxInterval);
        // e.g. 150 s gives 2 minutes and 30 seconds on a 60 s period, while 60 s or less runs
        // directly, e.g. 45 gives 45000 ms.
        if (interval > 60) {
            m_minutes = interval / 60;
            m_seconds = interval % 60;
            period = MinuteMs;
        } else {
            m_minutes = 0;
            m_seconds = interval % 60;
            period = interval * 1000;
        }
    }

    m_pollList = list;
    m_pollCount = count;
    // Without logged sensors the timer stops.
    arm(m_pollCount > 0 ? period : 0);
    return true;
}

void SensorPolling::SensorloggingTimer_Timer()
{
    // With 150 s, ticks one and two count minutes and tick two re-arms for 30 s; the third tick,
    // at 150 s, re-arms for a minute and polls.
    if (m_minutes > 0) {
        ++m_minuteCount;
        if (m_minuteCount < m_minutes)
            return;
        if (m_minuteCount == m_minutes && m_seconds > 0) {
            arm(m_seconds * 1000);
            return;
        }
        // The remaining seconds have passed, or there are none: ask on this tick.
        arm(MinuteMs);
        m_minuteCount = 0;
    }
    if (m_pollCount == 0) {
        m_timer.stop();
        return;
    }
    // The first tick, or a reload that shortened the list, restarts at position 1.
    if (m_pollIndex == 0 || m_pollIndex > m_pollCount)
        m_pollIndex = 1;

    const int previous = m_pollIndex == 1 ? m_pollCount : m_pollIndex - 1;
    const int previousBox = m_pollList[std::size_t(previous)];
    const double lux = m_sensors.SensorLux(previousBox);
    // -1 was written when this box was asked and a reply replaces it, so -1 here means silence; an
    // answer is corrected by the box's calibration.
    if (lux == -1)
        emit sensorJudged(previous, previousBox, false, 0, Clock::now());
    else
        emit sensorJudged(previous, previousBox, true, lux * m_sensors.SensorCalibration(previousBox),
                          Clock::now());

    const int box = m_pollList[std::size_t(m_pollIndex)];
    // Writing -1 before sending lets the next tick tell a missing reply from an old reading.
    m_sensors.setSensorLux(box, -1);
    sendLuxRequest(box);
    emit sensorAsked(previous, m_pollIndex);
    // Past the last position, the index wraps to 1 on the next tick.
    ++m_pollIndex;
}
