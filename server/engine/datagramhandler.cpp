#include "datagramhandler.h"

#include "addresschanger.h"
#include "areapresettable.h"
#include "clientlist.h"
#include "clientsender.h"
#include "clock.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "seriallink.h"
#include "taggedfield.h"
#include "udpendpoint.h"

namespace {
// Blanks only, as the protocol's senders pad with blanks.
QByteArray trimBlanks(const QByteArray &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == ' ')
        ++start;
    while (end > start && text.at(end - 1) == ' ')
        --end;
    return text.mid(start, end - start);
}
} // namespace

DatagramHandler::DatagramHandler(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
}

QByteArray DatagramHandler::versionReply()
{
    return QByteArrayLiteral("VANTOSERVERVERSION:MAJOR:") + QByteArray::number(VANTOREL_VERSION_MAJOR) +
           QByteArrayLiteral(" MINOR:") + QByteArray::number(VANTOREL_VERSION_MINOR) + QByteArrayLiteral(" BUILD:") +
           QByteArray::number(VANTOREL_VERSION_BUILD);
}

QByteArray DatagramHandler::areaStatus(int area, int preset)
{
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
    if (datagram.isEmpty())
        return;

    const QString ip = senderAddress.isNull() ? QString() : senderAddress.toString();
    const QByteArray hostName = TaggedField::GetField(datagram, "HOSTNAME");
    const QByteArray rs232 = TaggedField::GetField(datagram, "RS232");
    const QByteArray echo = TaggedField::GetField(datagram, "ECHO");
    const QByteArray watchdogValue = trimBlanks(TaggedField::GetField(datagram, "WATCHDOG"));
    const QByteArray command = trimBlanks(TaggedField::GetField(datagram, "COMMAND"));

    if (datagram == BroadcastIpRequest)
        m_s.endpoint->sendBroadcast(QByteArrayLiteral("IP is:") + m_s.endpoint->serverIp().toLatin1());

    if (datagram == AreaStatusRequest) {
        for (int area = 1; area <= 255; ++area) {
            if (const int preset = m_s.areas->preset(area))
                m_s.endpoint->sendBroadcast(areaStatus(area, preset));
        }
    }

    const bool known = !ip.isEmpty() && m_s.clients->touch(ip);

    if (!rs232.isEmpty())
        m_s.link->queuePacket(rs232, ip);
    else if (!echo.isEmpty())
        relayEcho(echo, ip);
    else if (!watchdogValue.isEmpty())
        watchdog(watchdogValue);
    else if (command == VersionCommand)
        m_s.sender->sendToAll(versionReply());

    m_s.endpoint->send(acknowledgement(m_s.endpoint->serverIp()), senderAddress);

    if (!ip.isEmpty() && !known) {
        if (m_s.clients->add(ip, QString::fromLatin1(hostName))) {
            m_s.lines->SendVelonCableStatus();
            m_s.lines->SendVelonVoltageStatus();
        } else {
            m_s.monitor->add(MonitorLog::TypeError, QString(), Clock::now(),
                             QStringLiteral("Client list full (%1), not listed: %2").arg(m_s.clients->limit()).arg(ip));
        }
    }
    m_s.link->startRelease();
    emit handled();
}

void DatagramHandler::relayEcho(const QByteArray &echo, const QString &senderIp)
{
    const bool addressChange = echo.contains(AddressChangeKey);
    // Re-addressing the PC and restarting it is for the administration hosts only; from anyone
    // else the request is neither relayed nor obeyed.
    if (addressChange && !m_adminHosts.contains(senderIp)) {
        m_s.monitor->add(MonitorLog::TypeError, QString(), Clock::now(),
                         QStringLiteral("Address change from %1 ignored: not an administration host").arg(senderIp));
        return;
    }
    m_s.sender->relayToAll(echo);
    if (addressChange) {
        const AddressChanger::Request r = AddressChanger::parse(echo);
        m_s.addressChanger->ChangeServerAddress(r.ip, r.mask, r.gateway);
    }
}

void DatagramHandler::watchdog(const QByteArray &value)
{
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
