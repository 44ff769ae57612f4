/*
 * Keeps the waiting packets in order together with the write count of their head. Every removal
 * from the front goes through dropOldest, which resets that count, so each new head starts its
 * echo wait at zero writes.
 */
#include "serialoutbox.h"

bool SerialOutbox::replaceWaiting(const QByteArray &packet, qint64 queuedAt)
{
    constexpr int Address = 4;
    // A head that has been written is skipped, since its echo is awaited: only index 1 onwards may
    // be replaced.
    const qsizetype firstWaiting = m_headWrites > 0 ? 1 : 0;
    // The search runs from the newest, so the latest match is replaced; a packet shorter than four
    // bytes matches nothing and is appended.
    for (qsizetype i = m_packets.size() - 1; packet.size() >= Address && i >= firstWaiting; --i) {
        if (m_packets.at(i).packet.left(Address) == packet.left(Address)) {
            m_packets[i] = Waiting{packet, queuedAt};
            return true;
        }
    }
    m_packets.append(Waiting{packet, queuedAt});
    return false;
}

bool SerialOutbox::retireIfEcho(const QByteArray &chunk)
{
    if (m_packets.isEmpty() || chunk != m_packets.first().packet)
        return false;
    dropOldest(1);
    return true;
}

bool SerialOutbox::trimOverflow()
{
    if (m_packets.size() < OverflowAt)
        return false;
    dropOldest(OverflowDrop);
    return true;
}

std::optional<QByteArray> SerialOutbox::takeUnconfirmedHead(int maxWrites)
{
    if (m_packets.isEmpty() || m_headWrites < maxWrites)
        return std::nullopt;
    const QByteArray head = m_packets.first().packet;
    dropOldest(1);
    return head;
}

int SerialOutbox::dropQueuedBefore(qint64 moment)
{
    const qsizetype before = m_packets.size();
    // Read before removing, as afterwards it is unknown whether the written head was dropped.
    const bool headGoes = !m_packets.isEmpty() && m_packets.first().queuedAt < moment;
    m_packets.removeIf([moment](const Waiting &w) { return w.queuedAt < moment; });
    if (headGoes)
        m_headWrites = 0;
    return int(before - m_packets.size());
}

void SerialOutbox::clear()
{
    m_packets.clear();
    m_headWrites = 0;
}

void SerialOutbox::dropOldest(int count)
{
    m_packets.remove(0, qMin<qsizetype>(count, m_packets.size()));
    m_headWrites = 0;
}
