#pragma once

#include "busstate.h"
#include "monitorline.h"
#include "nametables.h"
#include "receivedecoder.h"
#include "sensorlogwriter.h"
#include "sensortable.h"
#include "serialportlink.h"
#include "serialsettings.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

// The client's bus link: the one way packets reach the bus (refusing areas this PC is barred
// from, then the serial outbox or, in network mode, the server link), the inbox of every packet
// heard, decoded at each tick of RS232inboxTimer, and the live state and names the decoder
// keeps. It has no widgets: the composition root hands it its monitor, its message box, its
// busy wait and the area rights.
class BusLink : public QObject
{
    Q_OBJECT
public:
    static inline const QString OverflowMessage = QStringLiteral(
        "There is either a problem with the Comms Network or you are trying to fire too many messages too "
        "quickly. Some messages will be deleted and lost to make room.");
    static inline const QString InUseMessage = QStringLiteral(
        "The Com port is in use. Perhaps another program already has it open. (If you are running "
        "VantorelServer on this machine, it will be using this COM Port) ");
    static inline const QString NoPermissionComment =
        QStringLiteral("You do not have permission to this Area");
    // A port held by another program is tried this often in all before the operator is told.
    static constexpr int OpenAttempts = 5;
    static constexpr int InboxTickMs = 50;

    explicit BusLink(QObject *parent = nullptr);
    ~BusLink() override;

    // Wiring.
    void setMonitorSink(MonitorSink sink);
    void setCriticalMessage(std::function<void(const QString &)> show) { m_critical = std::move(show); }
    void setWait(std::function<void(int ms)> wait) { m_wait = std::move(wait); }
    void setLetEventsRun(std::function<void()> run) { m_letEventsRun = std::move(run); }
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    void setAreaBlocked(std::function<bool(int area)> blocked) { m_areaBlocked = std::move(blocked); }
    void setNetworkSender(std::function<void(const QByteArray &packet)> sender)
    {
        m_networkSender = std::move(sender);
    }
    // Network mode: packets go to the network sender instead of the serial port.
    void setNetworkMode(bool on) { m_networkMode = on; }
    bool networkMode() const { return m_networkMode; }

    // Sending. A logical packet for a blocked area is refused with a warning line; device
    // messages and the shutdown notice always go.
    void sendRS232(const QByteArray &packet);
    // As sendRS232, for a level that makes an older one of the same channel pointless: on the
    // serial link it takes the place of a packet to the same channel with the same opcode that
    // still waits unwritten, so a slider held down keeps only its newest level waiting.
    void sendNewest(const QByteArray &packet);
    // The packet of a packet text's first seven groups, with its checksum worked out again.
    void SendCustomCode(const QString &code);
    // Set a channel (the bus channel byte: channel - 1) to a level with a fade in seconds.
    void SendChannelAtLevel(int area, int channelByte, int level, int fade);

    // The serial link: opens the port the settings name, trying a port in use OpenAttempts times
    // in all; failures are told in a message box and a monitor line. The outbox pace, the USB
    // mode and the echo limit are taken from the settings too.
    void GetCommsMethod(const SerialSettings &settings);
    void closePort() { m_serial.close(); }
    // The outbox pump, the USB delay and the decoder stop (the shutdown).
    void stopTimers();

    // Receiving: every packet heard, serial or relayed, as an inbox line.
    void appendInboxLine(const QString &line);
    int inboxCount() const { return int(RS232inbox.size()); }

    BusState &state() { return m_state; }
    NameTables &names() { return m_names; }
    SensorTable &sensors() { return m_sensors; }
    ReceiveDecoder &decoder() { return m_decoder; }
    SerialPortLink &serial() { return m_serial; }

private:
    // False (with the warning line) for a logical packet to an area this PC may not send to.
    bool mayBeSent(const QByteArray &packet);
    void send(const QByteArray &packet, bool replaceWaiting);
    void RS232inboxTimer_Timer();
    void wait(int ms);
    void letEventsRun();
    void critical(const QString &text);
    void addEvent(const QString &origin, const QString &comment, const QString &packetText = {});

    BusState m_state;
    NameTables m_names;
    SensorTable m_sensors;
    SensorLogWriter m_sensorLog;
    ReceiveDecoder m_decoder;
    SerialPortLink m_serial;
    QStringList RS232inbox;
    QTimer RS232inboxTimer;
    bool m_decoding = false;
    bool m_networkMode = false;

    MonitorSink m_monitor;
    std::function<void(const QString &)> m_critical;
    std::function<void(int)> m_wait;
    std::function<void()> m_letEventsRun;
    std::function<void()> m_beep;
    std::function<bool(int)> m_areaBlocked;
    std::function<void(const QByteArray &)> m_networkSender;
};
