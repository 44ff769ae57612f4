#include "bustransmitter.h"

#include <algorithm>

BusTransmitter::BusTransmitter(Sink sink, QObject *parent)
    : QObject(parent), m_sink(std::move(sink)), m_lastDue(-LineGapMs)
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
    const qint64 due = std::max(m_clock.elapsed() + delayMs, m_lastDue + LineGapMs);
    m_lastDue = due;
    m_queue.append({due, bytes});
    if (m_queue.size() == 1)
        arm();
}

void BusTransmitter::writeDue()
{
    if (m_queue.isEmpty())
        return;
    m_sink(m_queue.takeFirst().bytes);
    // One write per turn: when the loop ran late, the next write still keeps its gap.
    if (!m_queue.isEmpty()) {
        Pending &next = m_queue.first();
        next.due = std::max(next.due, m_clock.elapsed() + LineGapMs);
        m_lastDue = std::max(m_lastDue, next.due);
        arm();
    }
}

void BusTransmitter::arm()
{
    m_timer.start(static_cast<int>(std::max<qint64>(0, m_queue.first().due - m_clock.elapsed())));
}
