/*
 * Sends watchdog datagrams through an injected sender. One timer flips DTR at each interval, and a
 * period timer starts a short burst of RTS flips on a faster tick timer. Without a sender, the
 * ticks still run and RTS changes are still signalled, but nothing is sent.
 */
#include "linewatchdog.h"

#include "serverdatagram.h"

namespace {
constexpr int BurstLength = 10;
}

LineWatchdog::LineWatchdog(QObject *parent) : QObject(parent)
{
    DTRPulseTimer.setObjectName(QStringLiteral("DTRPulseTimer"));
    WatchDogPeriodTimer.setObjectName(QStringLiteral("WatchDogPeriodTimer"));
    WatchDogRTSTickTimer.setObjectName(QStringLiteral("WatchDogRTSTickTimer"));
    setIntervals(1000, 10000, 200);
    connect(&DTRPulseTimer, &QTimer::timeout, this, &LineWatchdog::DTRPulseTimer_Timer);
    connect(&WatchDogPeriodTimer, &QTimer::timeout, this, &LineWatchdog::WatchDogPeriodTimer_Timer);
    connect(&WatchDogRTSTickTimer, &QTimer::timeout, this, &LineWatchdog::WatchDogRTSTickTimer_Timer);
}

void LineWatchdog::setIntervals(int dtrMs, int periodMs, int rtsTickMs)
{
    DTRPulseTimer.setInterval(dtrMs);
    WatchDogPeriodTimer.setInterval(periodMs);
    WatchDogRTSTickTimer.setInterval(rtsTickMs);
}

void LineWatchdog::start()
{
    WatchDogPeriodTimer.start();
    DTRPulseTimer.start();
}

void LineWatchdog::send(const QByteArray &word)
{
    if (m_send)
        m_send(ServerDatagram::watchdog(word));
}

void LineWatchdog::DTRPulseTimer_Timer()
{
    // m_dtrOn starts false, so the first pulse sends DTROFF and the words alternate from then on.
    send(m_dtrOn ? QByteArrayLiteral("DTRON") : QByteArrayLiteral("DTROFF"));
    m_dtrOn = !m_dtrOn;
}

void LineWatchdog::WatchDogPeriodTimer_Timer()
{
    if (!WatchDogRTSTickTimer.isActive())
        WatchDogRTSTickTimer.start();
}

void LineWatchdog::WatchDogRTSTickTimer_Timer()
{
    ++m_rtsTicks;
    m_rtsOn = !m_rtsOn;
    emit rtsChanged(m_rtsOn);
    send(m_rtsOn ? QByteArrayLiteral("RTSON") : QByteArrayLiteral("RTSOFF"));
    // A burst has ten flips, an even count, so each burst starts with RTSON and leaves RTS off.
    if (m_rtsTicks >= BurstLength) {
        WatchDogRTSTickTimer.stop();
        m_rtsTicks = 0;
    }
}
