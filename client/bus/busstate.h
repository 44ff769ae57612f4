#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// The live picture of the building as last heard on the bus: the preset of every area and the
// level byte of every channel. Written by the receive decoder, read by every part of the client.
class BusState
{
public:
    // A channel whose level has not been heard yet (or was asked and has not answered).
    static constexpr int NoLevel = 65535;
    static constexpr int LastArea = 255;
    static constexpr int LastChannel = 256; // 256 stands for all channels of an area

    BusState();

    // Area 0..255; 0 = no preset heard yet. Areas outside the table read 0.
    int AreaPreset(int area) const;
    void setAreaPreset(int area, int preset);
    // A recall for all areas: areas 1..255 (area 0 keeps its own entry).
    void setEveryAreaPreset(int preset);

    // Area 1..255, channel 0..256; NoLevel until a level is heard. Outside the table: NoLevel.
    int ChannelLevel(int area, int channel) const;
    void setChannelLevel(int area, int channel, int level);
    // Every channel of every area back to NoLevel (the start-up's state).
    void resetChannelLevels();

private:
    static bool hasChannel(int area, int channel);
    static std::size_t index(int area, int channel);

    std::array<quint16, LastArea + 1> m_presets{};
    std::vector<quint16> m_levels;
};
