#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream of a serial port into bus packets, whatever the reads returned: a read
// may hold part of a packet or several. A packet is eight bytes starting 0x1C or 0x5C whose
// checksum holds. Bytes that are no packet (the commissioning program's one-byte start message,
// a closing client's seven-byte shutdown notice, line noise) are kept together as one stray
// chunk, delivered before the next packet or when the line falls quiet (flush), so that they
// still reach the monitor instead of vanishing.
class PacketFramer
{
public:
    // Appends bytes and returns every chunk now complete, in order of arrival.
    QList<QByteArray> feed(const QByteArray &bytes);
    // The line is quiet: whatever is held (a partial packet, stray bytes) comes out as one chunk.
    QList<QByteArray> flush();
    // Bytes held back waiting for the rest of a packet.
    qsizetype pending() const { return m_buffer.size() + m_stray.size(); }
    void clear();

private:
    QByteArray m_buffer;
    QByteArray m_stray;
};
