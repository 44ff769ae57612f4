#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

class AddressChanger;
class AreaPresetTable;
class ClientList;
class ClientSender;
class LineSupervision;
class MonitorLog;
class SerialLink;
class UdpEndpoint;

// The server's side of the datagram protocol: every datagram is handled completely, in arrival
// order. Whole-text requests ("Broadcast Request IP", "Area Preset Status Request") are answered
// first; then the first field that applies of RS232 (queue the packet), ECHO (pass it to every
// client), WATCHDOG (drive RTS or DTR) and COMMAND (the version) is obeyed; the sender gets
// "OK   :" + the server IP and, when it is new, is listed and every client hears the line status.
class DatagramHandler : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        UdpEndpoint *endpoint;
        ClientList *clients;
        ClientSender *sender;
        SerialLink *link;
        AreaPresetTable *areas;
        LineSupervision *lines;
        AddressChanger *addressChanger;
        MonitorLog *monitor;
    };

    static inline const QByteArray AreaStatusRequest = QByteArrayLiteral("Area Preset Status Request");
    static inline const QByteArray BroadcastIpRequest = QByteArrayLiteral("Broadcast Request IP");
    static inline const QByteArray VersionCommand = QByteArrayLiteral("REQUESTVANTOSERVERVERSION");
    static inline const QByteArray AddressChangeKey = QByteArrayLiteral("MASTERIPCHANGE:");

    explicit DatagramHandler(const Services &services, QObject *parent = nullptr);

    // The addresses that may change the server PC's address; empty: nobody may.
    void setAdminHosts(const QStringList &hosts) { m_adminHosts = hosts; }

    void Winsock1_DataArrival(const QByteArray &datagram, const QHostAddress &senderAddress);

    // "VANTOSERVERVERSION:MAJOR:6 MINOR:500 BUILD:50"
    static QByteArray versionReply();
    // "AREA:007 IS IN PRESET:012"
    static QByteArray areaStatus(int area, int preset);
    // "OK   :" + ip
    static QByteArray acknowledgement(const QString &serverIp);

signals:
    // A datagram reached the end of its handling: the users label is rewritten.
    void handled();

private:
    void relayEcho(const QByteArray &echo, const QString &senderIp);
    void watchdog(const QByteArray &value);

    Services m_s;
    QStringList m_adminHosts;
};
