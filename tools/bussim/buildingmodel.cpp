/*
 * Holds the live preset and channel levels of each configured area and turns each valid packet
 * heard on the bus into state changes and replies. hear() routes by the first byte to the logical
 * handler (preset recalls, channel levels and questions about them) or the physical one (version
 * and light-sensor questions). Every preset recall goes through recall(), which fans area 0 out to
 * all areas, and then recallOne(), which records the preset and copies its stored levels.
 */
#include "buildingmodel.h"

#include "velonpacket.h"

namespace {
// Level bytes run against brightness: 255 is off and 1 is full, as in the default building where
// preset 1 stores 1 and preset 4 stores 255.
constexpr int Off = 255;
constexpr int Full = 1;
constexpr int HighestPreset = 256; // the most a 0x62 report can carry (byte 3 = preset - 1)

// Packet bytes are numbered from 1, so byteAt(p, 1) is the byte at index 0.
quint8 byteAt(const QByteArray &packet, int number)
{
    return static_cast<quint8>(packet.at(number - 1));
}
} // namespace

BuildingModel::BuildingModel(const BusBuilding &building) : m_building(building)
{
    for (auto it = m_building.areas.cbegin(); it != m_building.areas.cend(); ++it) {
        // The level list must exist before recallOne writes into it; every channel starts off, and
        // the initial preset then overwrites the channels it stores.
        m_levels.insert(it.key(), QList<int>(it->channels, Off));
        recallOne(it.key(), it->initialPreset);
    }
}

QList<QByteArray> BuildingModel::hear(const QByteArray &packet)
{
    if (!VelonPacket::isValid(packet))
        return {};
    switch (byteAt(packet, 1)) {
    case VelonPacket::LogicalStart:
        return hearLogical(packet);
    case VelonPacket::PhysicalStart:
        return hearPhysical(packet);
    default:
        return {};
    }
}

QList<QByteArray> BuildingModel::hearLogical(const QByteArray &packet)
{
    const int area = byteAt(packet, 2);
    const quint8 d1 = byteAt(packet, 3);
    const quint8 opcode = byteAt(packet, 4);
    const quint8 d2 = byteAt(packet, 5);

    // A recall opcode that yields a preset is handled before the switch and is not answered.
    if (const auto p = VelonPacket::presetFromRecall(opcode, byteAt(packet, 6))) {
        recall(area, *p);
        return {};
    }
    switch (opcode) {
    case VelonPacket::SelectPreset:
        // d1 is 0..255, so this gives a preset of 1..256, always inside recall's range.
        recall(area, d1 + 1);
        return {};
    case VelonPacket::SetChannel:
    case VelonPacket::SetChannelFade:
    case VelonPacket::SetChannelOther:
        // d1 is the 0-based channel index; unknown areas and channels past the area's count are
        // ignored. A d2 of 0 is stored as 1, a d2 of 128 as 128.
        if (m_levels.contains(area) && d1 < m_levels[area].size())
            m_levels[area][d1] = d2 == 0 ? Full : d2; // a command's 0 also means full
        return {};
    case VelonPacket::AskCurrentPreset:
        if (!m_preset.contains(area))
            return {};
        // The report carries the preset less one, so preset 256 goes out as 255.
        return {VelonPacket::logical(area, static_cast<quint8>(m_preset.value(area) - 1),
                                     VelonPacket::CurrentPresetReport, 0, 0)};
    case VelonPacket::AskChannelLevel:
        if (!m_levels.contains(area) || d1 >= m_levels[area].size())
            return {};
        return {VelonPacket::logical(area, d1, VelonPacket::ChannelLevelReport,
                                     static_cast<quint8>(m_levels[area][d1]), 0)};
    default:
        return {};
    }
}

QList<QByteArray> BuildingModel::hearPhysical(const QByteArray &packet)
{
    const quint8 device = byteAt(packet, 2);
    const quint8 box = byteAt(packet, 3);
    const quint8 opcode = byteAt(packet, 4);
    auto reply = [&](quint8 replyOpcode, quint8 b5, quint8 b6, quint8 b7) {
        return VelonPacket::physical(device, box, replyOpcode, b5, b6, b7);
    };

    if (opcode == VelonPacket::VersionRequest) {
        const auto it = m_building.devices.constFind({device, box});
        if (it == m_building.devices.cend())
            return {};
        return {reply(VelonPacket::VersionReply, static_cast<quint8>(it->major),
                      static_cast<quint8>(it->minor), 0)};
    }
    if (opcode == VelonPacket::SensorLevelRequest && device == VelonPacket::LightSensorDevice) {
        const auto it = m_building.sensorLux.constFind(box);
        if (it == m_building.sensorLux.cend())
            return {};
        // Lux goes out as a high byte and a low byte: 1200 gives 4 and 176.
        return {reply(VelonPacket::SensorLevelReply, 0, static_cast<quint8>(*it / 256),
                      static_cast<quint8>(*it % 256))};
    }
    return {};
}

void BuildingModel::recall(int area, int preset)
{
    // A preset outside 1..256 is dropped for every area, area 0 included.
    if (preset < 1 || preset > HighestPreset)
        return;
    if (area != 0) {
        recallOne(area, preset);
        return;
    }
    for (auto it = m_building.areas.cbegin(); it != m_building.areas.cend(); ++it)
        recallOne(it.key(), preset);
}

void BuildingModel::recallOne(int area, int preset)
{
    const auto it = m_building.areas.constFind(area);
    if (it == m_building.areas.cend())
        return;
    m_preset[area] = preset;
    // A preset the area does not store gives an empty list, so the preset is recorded but no level
    // changes; a shorter list leaves the later channels as they are.
    const QList<int> stored = it->presetLevels.value(preset);
    QList<int> &levels = m_levels[area];
    for (qsizetype i = 0; i < stored.size() && i < levels.size(); ++i)
        levels[i] = stored.at(i);
}

std::optional<int> BuildingModel::preset(int area) const
{
    if (!m_preset.contains(area))
        return std::nullopt;
    return m_preset.value(area);
}

std::optional<int> BuildingModel::level(int area, int channel) const
{
    const auto it = m_levels.constFind(area);
    if (it == m_levels.cend() || channel < 1 || channel > it->size())
        return std::nullopt;
    return it->at(channel - 1);
}
