#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream of a serial port into bus packets, whatever the reads returned: a read
// may hold part of a packet or several. A packet is eight bytes starting 0x1C or 0x5C whose
// checksum holds. Bytes that are no packet (the commissioning program's one-byte start message,
// a closing client's seven-byte shutdown notice, line noise) are kept together as one stray
// chunk, delivered before the next packet or when the line falls quiet (flush), so that they
// still reach the monitor instead of vanishing.
//
// A packet that has begun with a start byte is completed by the bytes that follow it, however
// the reads are cut and however long the pause between them (adapters and busy PCs deliver
// halves tens of milliseconds apart). Only a new start byte (once the begun frame fails its
// checksum) or a long silence of AbandonAfterMs abandons it; the caller times that silence.
class PacketFramer
{
public:
    // Silence after which a begun but unfinished packet is given up (flush).
    static constexpr int AbandonAfterMs = 500;
    // Stray bytes come out in chunks of at most this size, so that noise without start bytes
    // can never build one unbounded chunk.
    static constexpr qsizetype MaxStrayChunk = 64;

    // Appends bytes and returns every chunk now complete, in order of arrival.
    QList<QByteArray> feed(const QByteArray &bytes);
    // The line fell quiet briefly: stray bytes come out as one chunk; a begun packet is kept
    // for the bytes that will complete it.
    QList<QByteArray> flushStray();
    // Stray bytes that are exactly what the writer waits to hear back (its shutdown notice, which
    // is no packet) are that echo: they come out at once as one chunk, for waiting until the line
    // falls quiet would outlast the writer's release rate and have it write them again. Stray
    // bytes that differ stay held.
    QList<QByteArray> takeStrayEcho(const QByteArray &written);
    // The line has been silent for AbandonAfterMs (or the port closes): whatever is held,
    // a begun packet included, comes out as one chunk.
    QList<QByteArray> flush();
    // A packet has begun and waits for the rest.
    bool holdsBegunPacket() const { return !m_buffer.isEmpty(); }
    // Bytes held back waiting for the rest of a packet.
    qsizetype pending() const { return m_buffer.size() + m_stray.size(); }
    void clear();

private:
    void appendStray(char byte, QList<QByteArray> &out);

    QByteArray m_buffer;
    QByteArray m_stray;
};
