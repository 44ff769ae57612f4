#pragma once

#include "tempsite.h"

#include <QByteArray>
#include <QList>
#include <QString>

class UdpPeer;

// The datagrams of the protocol as a test writes and expects them.
namespace ClientDatagrams {

// The stamp the server writes while a PinnedStamp lives.
inline const QString Stamp = QStringLiteral("13/12/2026 14:05:09");

// Pins the clock at 13/12/2026 14:05:09 and the regional format at en_GB while it lives, so that
// every date the server writes reads Stamp.
struct PinnedStamp
{
    PinnedStamp();
    ~PinnedStamp();
    PinnedStamp(const PinnedStamp &) = delete;
    PinnedStamp &operator=(const PinnedStamp &) = delete;

    FakeClockGuard clock;
};

// "RS232:0023:1C 05 … D: <Stamp> O:<origin>": the relay of one bus packet.
QByteArray relay(const QByteArray &packet, const QString &origin);
// A client's packet for the bus, as the client builds it.
QByteArray rs232(const QByteArray &packet, const QString &senderIp);
// The relays a peer has received, without the empty ones sent whenever the inbox runs dry.
QList<QByteArray> relays(UdpPeer &peer);

} // namespace ClientDatagrams
