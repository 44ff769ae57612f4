#pragma once

#include "senderratelimiter.h"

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
// "OK   :" + the server IP and, when it is new, is listed and hears the line status.
//
// Everything from the network is checked before it acts: a sender beyond its rate is dropped
// unanswered, RS232 queues only one whole bus packet or a shutdown notice, ECHO passes on only
// the light panels' power-save texts. Each refusal is an "ERROR ***" row naming the sender, at
// most one a second per sender.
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
    static constexpr int MaxHostNameLength = 64;
    // What an area-status request costs of its sender's rate: it sends up to 255 datagrams.
    static constexpr double AreaStatusCost = 20.0;
    // And a version request, answered to every client.
    static constexpr double VersionCost = 5.0;

    explicit DatagramHandler(const Services &services, QObject *parent = nullptr);

    // The addresses that may change the server PC's address; empty: nobody may.
    void setAdminHosts(const QStringList &hosts) { m_adminHosts = hosts; }
    SenderRateLimiter &limiter() { return m_limiter; }

    // What the RS232 field of a client may put on the bus: one 8-byte packet with a start byte
    // and a right checksum, or a shutdown notice (which the other clients must hear).
    static bool isQueueable(const QByteArray &rs232);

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
    void queueRs232(const QByteArray &rs232, const QString &senderIp);
    void relayEcho(const QByteArray &echo, const QString &senderIp);
    // An "ERROR ***" row about sender (with a packet's worth of data), unless one was written for
    // it less than a second ago.
    void refuse(const QString &senderIp, const QByteArray &data, const QString &why);
    void watchdog(const QByteArray &value);

    Services m_s;
    QStringList m_adminHosts;
    SenderRateLimiter m_limiter;
};
