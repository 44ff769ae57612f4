/*
 * Receives each datagram through Winsock1_DataArrival, charges it to its sender's rate before
 * reading any field, answers the whole-text broadcast requests, then obeys at most one of the
 * RS232, ECHO, WATCHDOG and COMMAND fields through queueRs232, relayEcho, watchdog or the version
 * reply. Every non-empty datagram that passes the rate check is acknowledged to its sender, and an
 * unlisted sender is then added to the client list and sent the line status. Refusals of every
 * kind go through refuse, and packets displaced from the transmit queue reach it through the
 * signal connected in the constructor. Each handled datagram ends by starting the serial link's
 * release and emitting handled.
 */
#include "datagramhandler.h"

#include "addresschanger.h"
#include "areapresettable.h"
#include "busnotice.h"
#include "clientlist.h"
#include "clientsender.h"
#include "clock.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "panelechotexts.h"
#include "seriallink.h"
#include "taggedfield.h"
#include "transmitqueue.h"
#include "udpendpoint.h"
#include "velonpacket.h"

namespace {
// Blanks only, as the protocol's senders pad with blanks.
QByteArray trimBlanks(const QByteArray &text)
{
    // Scans inward from both ends; an all-blank text ends with start equal to end and gives an
    // empty array, so "  RTSON " gives "RTSON" and "   " gives "".
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == ' ')
        ++start;
    while (end > start && text.at(end - 1) == ' ')
        --end;
    return text.mid(start, end - start);
}
} // namespace

DatagramHandler::DatagramHandler(const Services &services, QObject *parent) : QObject(parent), m_s(services)
{
    // In a full queue a sender below its fair share takes the place of the newest packet of the
    // sender holding the most: for that sender it is a refusal like any other.
    connect(m_s.link->queue(), &TransmitQueue::displaced, this,
            [this](const QString &sender, const QByteArray &packet, const QString &forSender) {
                // Reported against the sender whose packet was dropped, so the per-sender report
                // throttle in refuse applies to that sender, not to the newcomer.
                refuse(sender, packet,
                       QStringLiteral("Transmit queue full (%1): the newest packet of %2, which holds the "
                                      "most, dropped to make room for %3")
                           .arg(m_s.link->queue()->limit())
                           .arg(sender, forSender));
            });
}

QByteArray DatagramHandler::versionReply()
{
    // The three numbers come from build-time macros and are written in decimal without padding.
    return QByteArrayLiteral("VANTOSERVERVERSION:MAJOR:") + QByteArray::number(VANTOREL_VERSION_MAJOR) +
           QByteArrayLiteral(" MINOR:") + QByteArray::number(VANTOREL_VERSION_MINOR) +
           QByteArrayLiteral(" BUILD:") + QByteArray::number(VANTOREL_VERSION_BUILD);
}

QByteArray DatagramHandler::areaStatus(int area, int preset)
{
    // Width 3 is a minimum: zeros pad shorter numbers, and a number of four or more digits is
    // written whole.
    return QStringLiteral("AREA:%1 IS IN PRESET:%2")
        .arg(area, 3, 10, QLatin1Char('0'))
        .arg(preset, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray DatagramHandler::acknowledgement(const QString &serverIp)
{
    return QByteArrayLiteral("OK   :") + serverIp.toLatin1();
}

void DatagramHandler::Winsock1_DataArrival(const QByteArray &datagram, const QHostAddress &senderAddress)
{
    // An empty datagram is not charged, answered, logged or listed.
    if (datagram.isEmpty())
        return;

    // A null address gives an empty ip, which skips the listing below but is still passed to the
    // limiter as the empty key.
    const QString ip = senderAddress.isNull() ? QString() : senderAddress.toString();
    // A flood is dropped before any of it is read, so it costs the others as little as can be.
    const double cost = datagram == AreaStatusRequest       ? AreaStatusCost
                        : datagram.contains(VersionCommand) ? VersionCost
                                                            : 1.0;
    // Only a datagram equal to the area-status request weighs 20, and any datagram containing the
    // version command weighs 5, so one area-status request uses as much of the rate as twenty
    // ordinary datagrams.
    if (!m_limiter.allow(ip, cost)) {
        // Every datagram beyond the rate is dropped, but mayReport limits how often a row is
        // written about it.
        if (m_limiter.mayReport(ip))
            m_s.monitor->add(MonitorLog::TypeError, QString(), Clock::now(),
                             QStringLiteral("Datagrams from %1 dropped: more than %2 a second")
                                 .arg(ip)
                                 .arg(m_limiter.rate()));
        return;
    }

    // Cut to 64 bytes before it reaches the client list.
    const QByteArray hostName = TaggedField::GetField(datagram, "HOSTNAME").left(MaxHostNameLength);
    const QByteArray rs232 = TaggedField::GetField(datagram, "RS232");
    const QByteArray echo = TaggedField::GetField(datagram, "ECHO");
    // WATCHDOG and COMMAND are compared whole below, so padding blanks are removed; RS232 and ECHO
    // keep their bytes as sent because they are the payload.
    const QByteArray watchdogValue = trimBlanks(TaggedField::GetField(datagram, "WATCHDOG"));
    const QByteArray command = trimBlanks(TaggedField::GetField(datagram, "COMMAND"));

    // Compared with the whole datagram, so the request with anything added is not recognised; the
    // answer is broadcast, not sent to the requester alone.
    if (datagram == BroadcastIpRequest)
        m_s.endpoint->sendBroadcast(QByteArrayLiteral("IP is:") + m_s.endpoint->serverIp().toLatin1());

    // Areas whose preset is 0 are skipped; every other area from 1 to 255 gets a broadcast of its
    // own.
    if (datagram == AreaStatusRequest) {
        for (int area = 1; area <= 255; ++area) {
            if (const int preset = m_s.areas->preset(area))
                m_s.endpoint->sendBroadcast(areaStatus(area, preset));
        }
    }

    // The result of touch is read before any field is obeyed and used only after the
    // acknowledgement, to decide whether the sender must be added.
    const bool known = !ip.isEmpty() && m_s.clients->touch(ip);

    // The chain takes one field only: a datagram with both RS232 and ECHO only has its RS232
    // queued, and COMMAND counts only when it is exactly the version command after trimming.
    if (!rs232.isEmpty())
        queueRs232(rs232, ip);
    else if (!echo.isEmpty())
        relayEcho(echo, ip);
    else if (!watchdogValue.isEmpty())
        watchdog(watchdogValue);
    else if (command == VersionCommand)
        m_s.sender->sendToAll(versionReply());

    // Sent whatever the fields did, including after a refusal.
    m_s.endpoint->send(acknowledgement(m_s.endpoint->serverIp()), senderAddress);

    if (!ip.isEmpty() && !known) {
        // A refused listing still leaves the datagram acknowledged and obeyed; only the line
        // status is withheld from that sender.
        if (m_s.clients->add(ip, QString::fromLatin1(hostName))) {
            // The others heard the line status when it last changed; the newcomer alone needs it.
            m_s.lines->SendVelonCableStatus(senderAddress);
            m_s.lines->SendVelonVoltageStatus(senderAddress);
        } else {
            refuse(ip, QByteArray(),
                   QStringLiteral("Client list full (%1), not listed: %2").arg(m_s.clients->limit()).arg(ip));
        }
    }
    // Started after every handled datagram, whether or not a packet was queued.
    m_s.link->startRelease();
    emit handled();
}

bool DatagramHandler::isQueueable(const QByteArray &rs232)
{
    // The start byte is tested before the checksum; a field of any other length can pass only as a
    // shutdown notice.
    if (rs232.size() == VelonPacket::Size) {
        const auto start = quint8(rs232.front());
        return (start == VelonPacket::LogicalStart || start == VelonPacket::PhysicalStart) &&
               VelonPacket::isValid(rs232);
    }
    return BusNotice::isShutdownNotice(rs232);
}

void DatagramHandler::queueRs232(const QByteArray &rs232, const QString &senderIp)
{
    if (!isQueueable(rs232)) {
        refuse(senderIp, rs232,
               QStringLiteral("RS232 from %1 refused: not one bus packet (%2 bytes)")
                   .arg(senderIp)
                   .arg(rs232.size()));
        return;
    }
    // Each refusal names the limit that was reached; a packet of another sender displaced to make
    // room arrives separately through the displaced signal.
    switch (m_s.link->queuePacket(rs232, senderIp)) {
    case TransmitQueue::Refusal::None:
        break;
    case TransmitQueue::Refusal::QueueFull:
        refuse(senderIp, rs232,
               QStringLiteral("Transmit queue full (%1), refused from %2")
                   .arg(m_s.link->queue()->limit())
                   .arg(senderIp));
        break;
    case TransmitQueue::Refusal::SenderFull:
        refuse(senderIp, rs232,
               QStringLiteral("%1 has %2 packets waiting, refused")
                   .arg(senderIp)
                   .arg(m_s.link->queue()->senderLimit()));
        break;
    }
}

void DatagramHandler::refuse(const QString &senderIp, const QByteArray &data, const QString &why)
{
    // The same per-sender mayReport check as the flood report in Winsock1_DataArrival.
    if (!m_limiter.mayReport(senderIp))
        return;
    // A packet's worth of the refused bytes is enough to recognise them.
    m_s.monitor->add(MonitorLog::TypeError, VelonPacket::trimmedText(data.left(VelonPacket::Size)),
                     Clock::now(), why);
}

void DatagramHandler::relayEcho(const QByteArray &echo, const QString &senderIp)
{
    if (echo.contains(AddressChangeKey)) {
        // Re-addressing the PC and restarting it is for the administration hosts only, and the
        // request is obeyed, not passed on: clients have no use for it.
        if (!m_adminHosts.contains(senderIp)) {
            refuse(
                senderIp, QByteArray(),
                QStringLiteral("Address change from %1 ignored: not an administration host").arg(senderIp));
            return;
        }
        const AddressChanger::Request r = AddressChanger::parse(echo);
        m_s.addressChanger->ChangeServerAddress(r.ip, r.mask, r.gateway);
        return;
    }
    // Anything else passed on would reach every client as if the server had said it.
    if (!PanelEchoTexts::isPowerSaveText(echo)) {
        refuse(senderIp, echo,
               QStringLiteral("ECHO from %1 dropped: not a light panel's power-save text").arg(senderIp));
        return;
    }
    m_s.sender->relayToAll(echo);
}

void DatagramHandler::watchdog(const QByteArray &value)
{
    // Values are matched exactly; any other value is ignored without a refusal row. Only DTR
    // changes are announced to clients, as the bare words DTRON or DTROFF.
    if (value == "RTSON") {
        m_s.lines->setRts(true);
    } else if (value == "RTSOFF") {
        m_s.lines->setRts(false);
    } else if (value == "DTRON") {
        m_s.lines->setDtr(true);
        m_s.sender->sendToAll(QByteArrayLiteral("DTRON"));
    } else if (value == "DTROFF") {
        m_s.lines->setDtr(false);
        m_s.sender->sendToAll(QByteArrayLiteral("DTROFF"));
    }
}
