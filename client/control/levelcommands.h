#pragma once

#include "monitorline.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The level commands of the light-levels editor that the rest of the client uses with the
// editor closed too: asking one channel's level, setting it, and telling an area's devices to
// store their present levels as a preset. They hand packets to the send path and return.
class LevelCommands
{
public:
    using Sender = std::function<void(const QByteArray &packet)>;

    static inline const QString SaveComment = QStringLiteral("LightLevels asks to Save this Preset");
    static inline const QString SaveRefusal =
        QStringLiteral("Choose an area from 1 to 255 and a preset from 1 to 96 before saving the levels "
                       "(area 0 would store the levels of every area).");

    LevelCommands(Sender send, MonitorSink monitor) : m_send(std::move(send)), m_monitor(std::move(monitor))
    {
    }

    // The ask-level packet: 1C area channel-1 61 00 00 FF checksum (each value its low byte).
    static QByteArray requestLevelPacket(int area, int channel);
    // The save-preset packet: 1C area preset-1 09 00 00 FF checksum.
    static QByteArray savePresetPacket(int area, int preset);

    void RequestlevelofChannel(int area, int channel) const;
    // Sets a channel to a level byte (the channel-to-level packet, no fade).
    void setChannelLevel(int area, int channel, int level) const;
    // Writes the monitor line and sends the save-preset packet. An area outside 1..255 or a
    // preset outside 1..96 is refused: nothing is sent, a warning line says so and the result is
    // false (the window shows SaveRefusal).
    bool SavePreset(int area, int preset) const;

private:
    Sender m_send;
    MonitorSink m_monitor;
};
