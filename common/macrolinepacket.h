#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The bus packet of a stored macro line (a preset recall or a channel level, with its fade) and
// the values read back from such a packet. The macro editor builds the packet when it saves a
// line; the macro server only sends what is stored, so this is the one place that knows how a
// line's level, fade, preset and bank become bytes.
class MacroLinePacket
{
public:
    // The smallest fade a line stores; a smaller one (0 included) is stored as this.
    static constexpr double MinimumFade = 0.02;
    // What the entry tabs let through, and what a save accepts.
    static constexpr double MaxPresetFade = 1000;
    static constexpr double MaxChannelFade = 255;

    struct Values
    {
        bool isPreset = true;
        int area = 0;
        int preset = 0;            // 1..96, preset lines
        int channel = 0;           // 1..255, channel lines
        double levelPercent = 0;   // 0 (off) .. 100 (full), channel lines
        double fade = MinimumFade; // seconds
    };

    // Why these values cannot make a packet (area, preset, channel, level or fade out of range);
    // empty when they can.
    static QString limitError(const Values &values);
    // The fade a line stores for a typed fade: never below MinimumFade.
    static double storedFade(double seconds);

    // The packet of valid values (limitError empty); an empty array otherwise.
    static QByteArray packet(const Values &values);
    static QByteArray presetPacket(int area, int preset, double fadeSeconds);
    static QByteArray channelPacket(int area, int channel, double levelPercent, double fadeSeconds);

    // The level byte of a percentage: 255 off, 0 full, rounded half to even.
    static quint8 levelByte(double percent);

    // The values a preset-recall or channel-level packet carries; nothing for any other packet.
    static std::optional<Values> decode(const QByteArray &packet);
};
