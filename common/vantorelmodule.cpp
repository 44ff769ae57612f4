/*
 * Name checks and packet builders shared by the client's windows; the packet builders wrap
 * VelonPacket::logical and fill in fixed fade and join bytes.
 */
#include "vantorelmodule.h"

#include "numbertext.h"
#include "velonpacket.h"

namespace {
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u' ';
}
} // namespace

namespace VantorelModule {

bool IsValidName(const QString &text)
{
    if (NumberText::leadingNumber(text) != 0.0)
        return false;
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isNameChar(c))
            return false;
    return true;
}

QString CleanName(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (isNameChar(c))
            kept += c;
    int start = 0;
    int end = kept.size();
    // Blanks are trimmed after filtering, so "  a#b " comes out as "ab".
    while (start < end && kept[start] == QLatin1Char(' '))
        ++start;
    while (end > start && kept[end - 1] == QLatin1Char(' '))
        --end;
    return kept.mid(start, end - start);
}

QByteArray PresetPacket(int area, int preset)
{
    const auto opcode = VelonPacket::recallOpcode(preset);
    if (!opcode)
        return {};
    // The bytes are 0x1C, area, 50 (50 units of 0.02 s, the 1 s fade), recall opcode, 0x00, bank,
    // 0xFF. For example, preset 10 uses opcode index 1 and bank 1.
    return VelonPacket::logical(static_cast<quint8>(area), 50, *opcode, 0x00,
                                static_cast<quint8>(VelonPacket::presetBank(preset)));
}

QByteArray ChannelLevelPacket(int area, int channel, int level)
{
    // Channel 1 is sent as 0x00, and channel 0 wraps to 0xFF through the mask.
    return VelonPacket::logical(static_cast<quint8>(area & 0xFF), static_cast<quint8>((channel - 1) & 0xFF),
                                VelonPacket::SetChannel, static_cast<quint8>(level & 0xFF), 0x00);
}

QString BinaryText(qint64 &value)
{
    QString out;
    out.reserve(33);
    for (int k = 32; k >= 0; --k) {
        const qint64 bit = qint64(1) << k;
        // A negative value sets no bit and is left unchanged; 5 gives thirty zeros followed by 101
        // and leaves value at 0.
        if (bit <= value) {
            out += QLatin1Char('1');
            value -= bit;
        } else {
            out += QLatin1Char('0');
        }
    }
    return out;
}

} // namespace VantorelModule
