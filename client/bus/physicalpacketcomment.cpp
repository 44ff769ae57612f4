/*
 * Builds the monitor comment for a device message from its eight bytes. Byte 4 (b[3]) selects the
 * opcode and byte 3 (b[2]) names the box. The later bytes supply the version, the channel or the
 * breaker status.
 */
#include "physicalpacketcomment.h"

#include "vantorelmodule.h"
#include "velonpacket.h"

namespace {
// Hex without leading zeros, upper case.
QString hex(int value)
{
    return QString::number(value, 16).toUpper();
}
} // namespace

namespace PhysicalPacketComment {

QString of(const Bytes &b)
{
    const int box = b[2];
    switch (b[3]) {
    case VelonPacket::VersionRequest:
        return QStringLiteral("Box %1 version request").arg(box);
    case VelonPacket::VersionReply:
        // The version parts print in hex without leading zeros: bytes 0x01 and 0x0A give "Box 7
        // ver 1.A".
        return QStringLiteral("Box %1 ver %2.%3").arg(box).arg(hex(b[4]), hex(b[5]));
    case VelonPacket::BoxStatus:
        // Bytes 5 to 7 make one 24-bit value, high byte first: 0x01 0x00 0x03 gives 65539.
        return statusText(box, b[4] * 65536 + b[5] * 256 + b[6]);
    case VelonPacket::CurrentRequest:
        if (b[4] == 0)
            return QStringLiteral("Request Total Current of box ") + hex(box);
        // The channel prints in decimal and the box in hex.
        return QStringLiteral("Request Current of Channel %1 on box %2").arg(b[4]).arg(hex(box));
    case VelonPacket::CurrentReport:
        // Which bytes carry the current, and in which unit, is not known: no value is named.
        if (b[4] == 0)
            return QStringLiteral("Total Current of box %1 is ").arg(hex(box));
        return QStringLiteral("Current of Channel %1 on box %2 is ").arg(b[4]).arg(hex(box));
    default:
        return QString();
    }
}

QString statusText(int box, int value24)
{
    qint64 value = value24;
    // Takes the last 24 characters of the binary text.
    const QString bits = VantorelModule::BinaryText(value).right(24);
    QString breakers;
    // Pairs are read from the left and each result is prepended, so the first pair ends up last:
    // "11" followed by 22 zeros gives "000000000001".
    for (int pair = 0; pair < 12; ++pair)
        breakers.prepend(bits.mid(pair * 2, 2) == QLatin1String("11") ? QLatin1Char('1') : QLatin1Char('0'));
    return QStringLiteral("Status of Box %1  %2 where 1= 'MCB on'").arg(box).arg(breakers);
}

} // namespace PhysicalPacketComment
