/*
 * Turns macro line values into bus packets and back. limitError is the single range check:
 * packet() applies it to the raw values, and presetPacket() and channelPacket() apply it again
 * after raising the fade with storedFade. The builders pass area, two data bytes, an opcode and a
 * last byte to VelonPacket::logical. decode reads the same positions 1 to 5 back, treating any
 * opcode other than the channel-level one as a preset recall.
 */
#include "macrolinepacket.h"

#include "numbertext.h"
#include "velonpacket.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 ChannelLevelOpcode = VelonPacket::SetChannelFade;

} // namespace

QString MacroLinePacket::limitError(const Values &v)
{
    // Checks run in a fixed order, and only the first failure is reported.
    if (v.area < 0 || v.area > 255)
        return QStringLiteral("area %1 is not between 0 and 255").arg(v.area);
    // isfinite is needed because NaN fails every comparison and would otherwise pass the "< 0"
    // test.
    if (!std::isfinite(v.fade) || v.fade < 0)
        return QStringLiteral("the fade time can not be negative");
    if (v.isPreset) {
        if (v.preset < 1 || v.preset > 96)
            return QStringLiteral("preset %1 is not between 1 and 96").arg(v.preset);
        if (v.fade > MaxPresetFade)
            return QStringLiteral("Fade times can not exceed 1000 secs");
        return QString();
    }
    if (v.channel < 1 || v.channel > 255)
        return QStringLiteral("channel %1 is not between 1 and 255").arg(v.channel);
    if (!std::isfinite(v.levelPercent) || v.levelPercent < 0 || v.levelPercent > 100)
        return QStringLiteral("the level %1% is not between 0 and 100").arg(v.levelPercent);
    if (v.fade > MaxChannelFade)
        return QStringLiteral("a channel fade can not exceed 255 secs");
    return QString();
}

double MacroLinePacket::storedFade(double seconds)
{
    // For example, 0 and 0.01 become 0.02. A NaN fade is left as it is, and limitError then
    // rejects it.
    return seconds < MinimumFade ? MinimumFade : seconds;
}

QByteArray MacroLinePacket::packet(const Values &v)
{
    // The fade is checked here before storedFade, so 0 passes; the builders then raise it to
    // MinimumFade.
    if (!limitError(v).isEmpty())
        return QByteArray();
    return v.isPreset ? presetPacket(v.area, v.preset, v.fade)
                      : channelPacket(v.area, v.channel, v.levelPercent, v.fade);
}

QByteArray MacroLinePacket::presetPacket(int area, int preset, double fadeSeconds)
{
    Values v;
    v.area = area;
    v.preset = preset;
    v.fade = storedFade(fadeSeconds);
    // A preset with no recall opcode produces an empty packet.
    const auto opcode = VelonPacket::recallOpcode(preset);
    if (!opcode || !limitError(v).isEmpty())
        return QByteArray();
    // Up to 5.1 s the fade is rounded to 0.02 s units, above it the remainder is truncated.
    const VelonPacket::Fade fade = VelonPacket::fadeBytes(v.fade, VelonPacket::RoundedFades::UpTo5_1);
    return VelonPacket::logical(static_cast<quint8>(area), fade.low, *opcode, fade.high,
                                static_cast<quint8>(VelonPacket::presetBank(preset)));
}

QByteArray MacroLinePacket::channelPacket(int area, int channel, double levelPercent, double fadeSeconds)
{
    Values v;
    v.isPreset = false;
    v.area = area;
    v.channel = channel;
    v.levelPercent = levelPercent;
    v.fade = storedFade(fadeSeconds);
    if (!limitError(v).isEmpty())
        return QByteArray();
    // A channel fade is stored as whole seconds: 2.5 gives 2, and the minimum of 0.02 gives 0.
    const double fadeByte = NumberText::roundHalfEven(v.fade);
    // The channel goes on the bus one lower (channel 1 is byte 0), and decode adds the one back.
    return VelonPacket::logical(static_cast<quint8>(area), static_cast<quint8>(channel - 1),
                                ChannelLevelOpcode, levelByte(levelPercent), static_cast<quint8>(fadeByte));
}

quint8 MacroLinePacket::levelByte(double percent)
{
    // For example, 50% gives 255 - 127.5 = 127.5, which rounds to 128 (the even neighbour). 0%
    // gives 255 and 100% gives 0; the clamp covers out-of-range percentages.
    const double byte = NumberText::roundHalfEven(255.0 - percent * 255.0 / 100.0);
    return static_cast<quint8>(std::clamp(byte, 0.0, 255.0));
}

std::optional<MacroLinePacket::Values> MacroLinePacket::decode(const QByteArray &packet)
{
    if (!VelonPacket::isValid(packet) || static_cast<quint8>(packet[0]) != VelonPacket::LogicalStart)
        return std::nullopt;
    auto byte = [&](int i) { return static_cast<quint8>(packet[i]); };
    Values v;
    v.area = byte(1);
    if (byte(3) == ChannelLevelOpcode) {
        v.isPreset = false;
        v.channel = byte(2) + 1;
        // This is the inverse of levelByte without rounding, so byte 128 reads back as about
        // 49.8%.
        v.levelPercent = (255.0 - byte(4)) * 100.0 / 255.0;
        v.fade = byte(5);
        return v;
    }
    const auto preset = VelonPacket::presetFromRecall(byte(3), byte(5));
    if (!preset)
        return std::nullopt;
    v.preset = *preset;
    // The fade is counted in 0.02 s steps, with the high byte worth 256 steps: high 1 and low 4
    // give 260 steps, which is 5.2 s.
    v.fade = (byte(4) * 256 + byte(2)) * MinimumFade;
    // Above 5.1 s the bytes carry a truncated remainder, and for some step counts the fade of
    // exactly that many steps comes out a hair below them: a hundredth more, still inside the
    // step, is the fade that gives these bytes again when the line is saved.
    const VelonPacket::Fade again = VelonPacket::fadeBytes(v.fade);
    if (again.low != byte(2) || again.high != byte(4))
        v.fade = std::round((v.fade + 0.01) * 100) / 100;
    return v;
}
