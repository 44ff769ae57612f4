/*
 * Builds the level packets and hands them to the sender. Only SavePreset checks its input and
 * writes monitor lines: a warning line and a refusal for bad input, otherwise a system line and
 * then the packet.
 */
#include "levelcommands.h"

#include "macromonitorline.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

QByteArray LevelCommands::requestLevelPacket(int area, int channel)
{
    // Channels and presets are 1-based for callers and 0-based in the packet: channel 1 goes out
    // as 0, and channel 0 wraps to 0xFF through the low-byte mask.
    return VelonPacket::logical(quint8(area & 0xFF), quint8((channel - 1) & 0xFF),
                                VelonPacket::AskChannelLevel, 0x00, 0x00);
}

QByteArray LevelCommands::savePresetPacket(int area, int preset)
{
    return VelonPacket::logical(quint8(area & 0xFF), quint8((preset - 1) & 0xFF), VelonPacket::SavePreset,
                                0x00, 0x00);
}

void LevelCommands::RequestlevelofChannel(int area, int channel) const
{
    m_send(requestLevelPacket(area, channel));
}

void LevelCommands::setChannelLevel(int area, int channel, int level) const
{
    m_send(VantorelModule::ChannelLevelPacket(area, channel, level));
}

bool LevelCommands::SavePreset(int area, int preset) const
{
    const QString areaText = QString::number(area);
    const QString presetText = QString::number(preset);
    // Both checks run before anything is logged or sent.
    if (area < 1 || area > 255 || preset < 1 || preset > 96) {
        if (m_monitor)
            m_monitor(macroMonitorLine(
                MonitorOrigin::Warning, {},
                QStringLiteral("Save Preset refused: area %1, preset %2").arg(area).arg(preset), areaText,
                presetText));
        return false;
    }
    if (m_monitor)
        m_monitor(macroMonitorLine(MonitorOrigin::System, {}, SaveComment, areaText, presetText));
    m_send(savePresetPacket(area, preset));
    return true;
}
