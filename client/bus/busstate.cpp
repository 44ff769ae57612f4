/*
 * Holds the last heard preset of each area and the level of each channel. Reads outside the table
 * give defaults, and writes outside it are ignored.
 */
#include "busstate.h"

#include <algorithm>

// Area 0 has no row, so 255 rows of 257 entries are made, each starting as NoLevel.
BusState::BusState() : m_levels(std::size_t(LastArea) * (LastChannel + 1), NoLevel) {}

int BusState::AreaPreset(int area) const
{
    return area >= 0 && area <= LastArea ? m_presets[std::size_t(area)] : 0;
}

void BusState::setAreaPreset(int area, int preset)
{
    if (area >= 0 && area <= LastArea)
        m_presets[std::size_t(area)] = quint16(preset);
}

void BusState::setEveryAreaPreset(int preset)
{
    std::fill(m_presets.begin() + 1, m_presets.end(), quint16(preset));
}

bool BusState::hasChannel(int area, int channel)
{
    return area >= 1 && area <= LastArea && channel >= 0 && channel <= LastChannel;
}

std::size_t BusState::index(int area, int channel)
{
    // Rows are 257 wide: area 2, channel 3 lands at 1*257+3 = 260, and area 255, channel 256 at
    // 65534, the last entry.
    return std::size_t(area - 1) * (LastChannel + 1) + std::size_t(channel);
}

int BusState::ChannelLevel(int area, int channel) const
{
    return hasChannel(area, channel) ? m_levels[index(area, channel)] : NoLevel;
}

void BusState::setChannelLevel(int area, int channel, int level)
{
    if (hasChannel(area, channel))
        m_levels[index(area, channel)] = quint16(level);
}

void BusState::resetChannelLevels()
{
    std::fill(m_levels.begin(), m_levels.end(), quint16(NoLevel));
}
