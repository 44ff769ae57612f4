#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The packets waiting for the serial port, oldest first. The head is written on every pump tick
// until the bus echoes it back; a head that has been written maxWrites times without an echo is
// given up, so that one packet the bus never confirms cannot hold up all the others.
class SerialOutbox
{
public:
    static constexpr int OverflowAt = 501;   // a tick that finds this many ...
    static constexpr int OverflowDrop = 250; // ... drops this many of the oldest

    // queuedAt: a moment of SerialBusPort::monotonicMs(), by which packets that waited too long
    // for a lost port are found.
    void append(const QByteArray &packet, qint64 queuedAt) { m_packets.append(Waiting{packet, queuedAt}); }
    // Puts the packet in the place of a waiting packet with the same address and opcode (its
    // first four bytes) that has not been written yet, or appends it when there is none; true
    // when it replaced one. The head once written stays: its echo is awaited. The place keeps
    // the new moment: the newest level has waited only since it was asked for.
    bool replaceWaiting(const QByteArray &packet, qint64 queuedAt);
    bool isEmpty() const { return m_packets.isEmpty(); }
    int size() const { return int(m_packets.size()); }
    QByteArray head() const { return m_packets.isEmpty() ? QByteArray() : m_packets.first().packet; }
    // How often the head has been written so far.
    int headWrites() const { return m_headWrites; }

    // A whole chunk read from the port equal to the head is its echo: the head is retired.
    bool retireIfEcho(const QByteArray &chunk);
    // At OverflowAt packets or more, drops the OverflowDrop oldest; true when it did.
    bool trimOverflow();
    // When the head has been written maxWrites times already, removes and returns it.
    std::optional<QByteArray> takeUnconfirmedHead(int maxWrites);
    // Drops every packet queued before the moment; returns how many.
    int dropQueuedBefore(qint64 moment);
    // The head has been written once more.
    void countWrite() { ++m_headWrites; }
    void clear();

private:
    void dropOldest(int count);

    struct Waiting
    {
        QByteArray packet;
        qint64 queuedAt = 0;
    };

    QList<Waiting> m_packets;
    int m_headWrites = 0;
};
