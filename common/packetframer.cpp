/*
 * Splits an incoming byte stream into frames of VelonPacket::Size bytes that VelonPacket::isValid
 * accepts, keeping a frame that has only begun in m_buffer across feed() calls. Bytes that start
 * no valid frame collect in m_stray. They come out as one chunk just before the next packet, or
 * when MaxStrayChunk is reached, or through flushStray(), takeStrayEcho() or flush().
 */
#include "packetframer.h"

#include "velonpacket.h"

namespace {
bool isStartByte(char c)
{
    const auto b = static_cast<quint8>(c);
    return b == VelonPacket::LogicalStart || b == VelonPacket::PhysicalStart;
}
} // namespace

QList<QByteArray> PacketFramer::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> out;
    qsizetype pos = 0;
    while (pos < m_buffer.size()) {
        if (!isStartByte(m_buffer.at(pos))) {
            appendStray(m_buffer.at(pos++), out);
            continue;
        }
        if (m_buffer.size() - pos < VelonPacket::Size)
            break; // wait for the rest
        const QByteArray candidate = m_buffer.mid(pos, VelonPacket::Size);
        if (!VelonPacket::isValid(candidate)) {
            // Not a packet after all: the start byte is noise; resynchronise on the next byte.
            appendStray(m_buffer.at(pos++), out);
            continue;
        }
        // Stray bytes go out before the packet, so the output keeps the order of arrival.
        if (!m_stray.isEmpty()) {
            out.append(m_stray);
            m_stray.clear();
        }
        out.append(candidate);
        pos += VelonPacket::Size;
    }
    // Only consumed bytes are removed, so a start byte with too few bytes behind it stays at the
    // front for the next feed().
    m_buffer.remove(0, pos);
    return out;
}

void PacketFramer::appendStray(char byte, QList<QByteArray> &out)
{
    m_stray.append(byte);
    if (m_stray.size() >= MaxStrayChunk) {
        out.append(m_stray);
        m_stray.clear();
    }
}

QList<QByteArray> PacketFramer::flushStray()
{
    QList<QByteArray> out;
    if (!m_stray.isEmpty())
        out.append(m_stray);
    m_stray.clear();
    return out;
}

QList<QByteArray> PacketFramer::takeStrayEcho(const QByteArray &written)
{
    if (m_stray.isEmpty() || m_stray != written)
        return {};
    return flushStray();
}

QList<QByteArray> PacketFramer::flush()
{
    QList<QByteArray> out;
    // Stray bytes arrived before the buffered ones, so they lead the single chunk.
    const QByteArray rest = m_stray + m_buffer;
    if (!rest.isEmpty())
        out.append(rest);
    clear();
    return out;
}

void PacketFramer::clear()
{
    m_buffer.clear();
    m_stray.clear();
}
