/*
 * Builds, checks and converts lighting-bus packets. Every builder goes through frame() and
 * withChecksum(), so each packet made by a builder ends in the checksum of its first seven bytes.
 * The fade and level helpers convert between seconds or percentages and byte values, and the text
 * helpers convert between bytes and the blank-separated hex text that is logged and typed.
 */
#include "velonpacket.h"

#include "numbertext.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
// Indexed by (preset - 1) % 8; presetFromRecall searches it in the other direction.
constexpr quint8 RecallOpcodes[8] = {0x00, 0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x0D};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// One group of a packet text: one or two hex digits, trailing blanks ignored, empty reads 0.
std::optional<int> hexGroup(QStringView group)
{
    // Only trailing blanks are dropped, so a leading blank counts as a non-hex character and
    // refuses the group.
    while (!group.isEmpty() && group.back() == QLatin1Char(' '))
        group.chop(1);
    if (group.size() > 2)
        return std::nullopt;
    int value = 0;
    for (QChar c : group) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// Seven bytes in frame order plus their checksum.
QByteArray frame(quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5, quint8 b6, quint8 b7)
{
    const char bytes[7] = {static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                           static_cast<char>(b4), static_cast<char>(b5), static_cast<char>(b6),
                           static_cast<char>(b7)};
    return VelonPacket::withChecksum(QByteArray(bytes, 7));
}

} // namespace

quint8 VelonPacket::checksum(const QByteArray &firstSeven)
{
    unsigned sum = 0;
    for (int i = 0; i < firstSeven.size() && i < 7; ++i)
        sum += static_cast<quint8>(firstSeven.at(i));
    // The outer % 256 maps a sum that is already a multiple of 256 to 0 instead of 256. A sum of
    // 300 leaves 44, which gives 212 (0xD4).
    return static_cast<quint8>((256 - (sum % 256)) % 256);
}

bool VelonPacket::isValid(const QByteArray &packet)
{
    // The size test comes first, so at(7) is only read from an eight-byte packet.
    return packet.size() == Size && checksum(packet.left(7)) == static_cast<quint8>(packet.at(7));
}

QByteArray VelonPacket::withChecksum(const QByteArray &firstSeven)
{
    QByteArray packet = firstSeven.left(7);
    packet.append(static_cast<char>(checksum(packet)));
    return packet;
}

QByteArray VelonPacket::logical(quint8 area, quint8 data1, quint8 opcode, quint8 data2, quint8 data3,
                                quint8 join)
{
    return frame(LogicalStart, area, data1, opcode, data2, data3, join);
}

QByteArray VelonPacket::physical(quint8 device, quint8 box, quint8 opcode, quint8 data1, quint8 data2,
                                 quint8 data3)
{
    return frame(PhysicalStart, device, box, opcode, data1, data2, data3);
}

std::optional<quint8> VelonPacket::recallOpcode(int preset)
{
    if (preset < 1 || preset > 96)
        return std::nullopt;
    // For preset 21, (21 - 1) % 8 = 4 picks the fifth opcode, and presetBank gives 20 / 8 = 2.
    return RecallOpcodes[(preset - 1) % 8];
}

bool VelonPacket::isRecallOpcode(quint8 opcode)
{
    return opcode <= 0x03 || (opcode >= 0x0A && opcode <= 0x0D);
}

std::optional<int> VelonPacket::presetFromRecall(quint8 opcode, quint8 bank)
{
    for (int n = 0; n < 8; ++n)
        if (RecallOpcodes[n] == opcode)
            return bank * 8 + n + 1;
    return std::nullopt;
}

VelonPacket::Fade VelonPacket::fadeBytes(double seconds, RoundedFades rounded)
{
    constexpr double Unit = 0.02;
    constexpr double HighStep = 5.12;
    constexpr double ShortFade = 5.1;
    // The test is written in negated form so that NaN, which fails every comparison, also gives
    // zero bytes.
    if (!(seconds > 0))
        return Fade{};
    const bool isShort = rounded == RoundedFades::UpTo5_1 ? seconds <= ShortFade : seconds < ShortFade;
    if (isShort)
        return Fade{static_cast<quint8>(NumberText::roundHalfEven(seconds / Unit)), 0};
    // Kept as separate steps on purpose: counting whole units of the fade instead (or with a
    // tolerance) gives one unit more wherever the remainder falls just below a whole unit.
    const double high = std::floor(seconds / HighStep);
    // A high count of 256 means 1310.72 s or more, which the bytes cannot hold.
    if (high > 255)
        return Fade{255, 255};
    const double rest = seconds - high * HighStep;
    const double low = std::floor(rest / Unit);
    return Fade{static_cast<quint8>(std::clamp(low, 0.0, 255.0)), static_cast<quint8>(high)};
}

double VelonPacket::fadeSeconds(quint8 low, quint8 high)
{
    // Each high step is 256 units, so (1, 43) reads back as 299 * 0.02 = 5.98 s.
    return (high * 256 + low) * 0.02;
}

int VelonPacket::levelPercent(int level)
{
    // Level 128 gives 127 / 255 * 100 = 49.8, shown as 50; level 0 gives 100.
    return static_cast<int>(NumberText::roundHalfEven((255.0 - level) / 255.0 * 100.0));
}

int VelonPacket::percentLevel(int percent)
{
    return static_cast<int>(NumberText::roundHalfEven(255.0 - percent * 255.0 / 100.0));
}

QString VelonPacket::text(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (char b : bytes) {
        // The zero fill pads each byte to two digits, so 0x05 prints as 05, and eight bytes give
        // 24 characters.
        out += QStringLiteral("%1 ").arg(static_cast<quint8>(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString VelonPacket::trimmedText(const QByteArray &bytes)
{
    QString t = text(bytes);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

std::optional<QByteArray> VelonPacket::fromText(const QString &packetText)
{
    QByteArray seven;
    for (int i = 0; i < 7; ++i) {
        const int pos = 3 * i;
        // Group i covers characters 3i to 3i + 2, that is, its digits and the blank after them; a
        // group past the end of a short text reads 0.
        const QStringView group = pos < packetText.size() ? QStringView(packetText).mid(pos, 3) : QStringView();
        const auto value = hexGroup(group);
        if (!value)
            return std::nullopt;
        seven.append(static_cast<char>(*value));
    }
    // A group after the seventh, the checksum, is ignored but must still be hex text if present
    // (three hex digits run together would otherwise slip through as a shifted packet).
    if (packetText.size() > 21) {
        const QStringView rest = QStringView(packetText).mid(21).trimmed();
        if (!rest.isEmpty() && !hexGroup(rest))
            return std::nullopt;
    }
    // Any checksum in the text is discarded and recomputed from the seven bytes.
    return withChecksum(seven);
}

std::optional<QByteArray> VelonPacket::bytesFromText(const QString &packetText)
{
    QByteArray out;
    // Runs of blanks separate the groups, and an empty text gives an empty array rather than
    // nullopt; no checksum is checked.
    const auto groups = packetText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &g : groups) {
        if (g.size() > 2)
            return std::nullopt;
        const auto value = hexGroup(g);
        if (!value)
            return std::nullopt;
        out.append(static_cast<char>(*value));
    }
    return out;
}
