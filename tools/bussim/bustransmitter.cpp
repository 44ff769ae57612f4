#include "bustransmitter.h"

#include <algorithm>

BusTransmitter::BusTransmitter(Sink sink, LineTime lineTime, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_lineTime(std::move(lineTime))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &BusTransmitter::writeDue);
}

void BusTransmitter::send(const QByteArray &bytes, int delayMs)
{
    if (bytes.isEmpty())
        return;
    const qint64 due = std::max(m_clock.nsecsElapsed() + qint64(delayMs) * 1000000, m_lineFreeNs);
    m_lineFreeNs = due + m_lineTime(bytes.size());
    m_queue.append({due, bytes});
    if (m_queue.size() == 1)
        arm();
}

void BusTransmitter::writeDue()
{
    if (m_queue.isEmpty())
        return;
    m_sink(m_queue.takeFirst().bytes);
    // One write per turn, so that each is a read of its own at the far end.
    if (!m_queue.isEmpty())
        arm();
}

void BusTransmitter::arm()
{
    // Rounded up to the timer's grain: a write is never early, and its lateness is not carried on.
    const qint64 waitNs = std::max<qint64>(0, m_queue.first().dueNs - m_clock.nsecsElapsed());
    m_timer.start(int((waitNs + 999999) / 1000000));
}
