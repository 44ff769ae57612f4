#pragma once

#include "areaflashlist.h"
#include "serialbusport.h"
#include "serversettings.h"
#include "udpendpoint.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class AddressChanger;
class AreaPresetTable;
class BusRelay;
class ClientList;
class ClientSender;
class DatagramHandler;
class LineSupervision;
class ModemLines;
class MonitorLog;
class SerialLink;
class TransmitQueue;

// Everything the network server does, without its windows: the bus port and the datagram socket
// opened from the settings, the transmit queue and its release, the inbox with its decoding and
// relay, the client list, the line supervision and the traffic log. The console shows it and
// drives it; the tests drive it directly.
class ServerEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 PrimaryServerPort = 1000;
    static constexpr quint16 PrimaryClientPort = 1001;
    static constexpr quint16 SecondaryServerPort = 1002;
    static constexpr quint16 SecondaryClientPort = 1003;
    static inline const QString OwnSender = QStringLiteral("VantorelServer");

    struct OpenOutcome
    {
        SerialBusPort::OpenError portError = SerialBusPort::OpenError::None;
        QString portErrorText;
        UdpEndpoint::BindOutcome bind;
    };

    // The port and the lines belong to the caller and must outlive the engine.
    ServerEngine(SerialBusPort *port, ModemLines *lines, QObject *parent = nullptr);
    ~ServerEngine() override;

    // Start-up: notes the start time, writes the first heartbeat row and starts the timers that
    // run from the start. The link is opened by OpenComms.
    void start();
    // True before the first start on a PC: no line settings are stored yet.
    bool needsCommsSettings() const;
    // (Re)opens the bus port and (re)binds the socket from the stored settings; the queue, the
    // client list and the area table survive. Failures are logged; the caller shows messages.
    OpenOutcome OpenComms();

    // The server's role in memory (the comms window sets it at once; the ports follow at OpenComms).
    bool isPrimaryServer() const { return m_primary; }
    void setPrimaryServer(bool primary);

    // The texts of the console's "Server Details".
    QString serverName() const;
    QString ipAddress() const;
    QString portsUsed() const;
    QString serverType() const;
    QString serialPortInUse() const { return m_configuredPort; }
    QString devicePath() const;

    // Records a heard preset and flashes the area's square.
    void AreaPresetMessage(int area, int preset);
    // Queues a packet of the server's own windows, shown as coming from "VantorelServer".
    void queueOwnPacket(const QByteArray &packet);
    // The console's clear button: history emptied, every waiting packet but the head dropped,
    // the grid started again.
    void clearDisplay();

    // Once a minute; every tenth tick writes a heartbeat row with the uptime.
    void TenMinuteIntevalTimer_Timer();
    // "v6.500  build 50": the version as the console and About show it.
    static QString versionText();
    // "uptime: 26h 4m 9s"
    static QString uptimeText(qint64 seconds);
    QDateTime serverStartTime() const { return m_startTime; }

    ServerSettings &settings() { return m_settings; }
    SerialBusPort *port() const { return m_port; }
    TransmitQueue *queue() const { return m_queue; }
    SerialLink *link() const { return m_link; }
    BusRelay *relay() const { return m_relay; }
    MonitorLog *monitor() const { return m_monitor; }
    ClientList *clients() const { return m_clients; }
    ClientSender *sender() const { return m_sender; }
    AreaPresetTable *areas() const { return m_areas; }
    AreaFlashList &flashes() { return m_flashes; }
    LineSupervision *lines() const { return m_lines; }
    UdpEndpoint *endpoint() const { return m_endpoint; }
    DatagramHandler *handler() const { return m_handler; }
    AddressChanger *addressChanger() const { return m_addressChanger; }

    QTimer RemoveClientsTimer;
    QTimer TenMinuteIntevalTimer;

signals:
    void areaFlashed(int area);
    void detailsChanged();

private:
    QHostAddress localAddress(const QString &configured) const;
    void portLost(const QString &message);
    void portBack(const QString &message);

    ServerSettings m_settings;
    SerialBusPort *m_port;
    MonitorLog *m_monitor;
    TransmitQueue *m_queue;
    SerialLink *m_link;
    ClientList *m_clients;
    UdpEndpoint *m_endpoint;
    ClientSender *m_sender;
    BusRelay *m_relay;
    AreaPresetTable *m_areas;
    AreaFlashList m_flashes;
    LineSupervision *m_lines;
    AddressChanger *m_addressChanger;
    DatagramHandler *m_handler;
    bool m_primary = true;
    QString m_configuredPort;
    QDateTime m_startTime;
    int m_heartBeatCount = 0;
};
