#pragma once

#include "monitorline.h"

#include <QObject>
#include <QString>
#include <functional>

class BusState;
class NameTables;
class SensorLogWriter;
class SensorTable;

// Turns one inbox line into the client's live picture of the building: checks the packet,
// updates the area presets, channel levels and sensor readings, writes a readable monitor line
// with area, preset and channel names, and tells the rest of the client what it heard.
//
// The signals of one line are emitted inside decode(), in this order: sensorLuxHeard,
// channelLevelHeard, versionReplyHeard and physicalPacketHeard (as the packet is read), then
// presetHeard, buttonStateCheck, the monitor line, areaPresetTriggerCheck, customCodeCheck.
class ReceiveDecoder : public QObject
{
    Q_OBJECT
public:
    static inline const QString OwnShutdown = QStringLiteral("Vantorel Shuts Down! This was me.");
    static inline const QString OtherShutdown = QStringLiteral("Another Vantorel ended..");

    ReceiveDecoder(BusState &state, const NameTables &names, SensorTable &sensors, SensorLogWriter &sensorLog,
                   QObject *parent = nullptr);

    void setMonitorSink(MonitorSink sink) { m_monitor = std::move(sink); }
    // This client's shutdown notice ("C" and HHMMSS; empty until the client closes).
    void setSessionTag(std::function<QString()> tag) { m_sessionTag = std::move(tag); }
    // The sensor logging switch of the settings, read at each reading.
    void setSensorLogging(std::function<bool()> on) { m_sensorLogging = std::move(on); }

    // Decodes one inbox line (packet text " D:" date and time "O:" origin). An empty line is
    // passed over.
    void decode(const QString &line);

signals:
    // A channel level report (0x60) or command (0x71-0x73) for an area 1..255.
    void channelLevelHeard(int area, int channel, int level, int opcode);
    // An area (0 = all areas) is now in a preset 1 or above.
    void presetHeard(int area, int preset);
    // Every line: the multi-state buttons look for the area/preset or the packet text.
    void buttonStateCheck(int area, int preset, const QString &packetText);
    // A recall or selection of a known preset (not the answer to a question).
    void areaPresetTriggerCheck(int area, int preset);
    // Every line, valid or not: the packet text as the custom codes key it.
    void customCodeCheck(const QString &packetText);
    // A light sensor's reading (box 1..255).
    void sensorLuxHeard(int box, int lux);
    // A device's answer to a version request.
    void versionReplyHeard(int device, int box, int major, int minor);
    // Every device message whose checksum holds.
    void physicalPacketHeard(const QString &packetText);

private:
    struct Line;
    void decodeSensor(Line &line);
    void decodeKnownText(Line &line) const;
    void decodeLogical(Line &line);
    void decodePhysical(Line &line);

    BusState &m_state;
    const NameTables &m_names;
    SensorTable &m_sensors;
    SensorLogWriter &m_sensorLog;
    MonitorSink m_monitor;
    std::function<QString()> m_sessionTag;
    std::function<bool()> m_sensorLogging;
};
