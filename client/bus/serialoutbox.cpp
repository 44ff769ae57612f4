#include "serialoutbox.h"

bool SerialOutbox::replaceWaiting(const QByteArray &packet)
{
    constexpr int Address = 4;
    const qsizetype firstWaiting = m_headWrites > 0 ? 1 : 0;
    for (qsizetype i = m_packets.size() - 1; packet.size() >= Address && i >= firstWaiting; --i) {
        if (m_packets.at(i).left(Address) == packet.left(Address)) {
            m_packets[i] = packet;
            return true;
        }
    }
    m_packets.append(packet);
    return false;
}

bool SerialOutbox::retireIfEcho(const QByteArray &chunk)
{
    if (m_packets.isEmpty() || chunk != m_packets.first())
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
    const QByteArray head = m_packets.first();
    dropOldest(1);
    return head;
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
