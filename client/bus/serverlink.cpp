#include "serverlink.h"

#include "clock.h"
#include "inboxline.h"

#include <QHostInfo>
#include <QNetworkInterface>

using SendResult = ServerChannel::SendResult;
using BindResult = ServerChannel::BindResult;

ServerLink::ServerLink(QObject *parent)
    : QObject(parent), m_primary(ServerChannel::Role::Primary, this),
      m_secondary(ServerChannel::Role::Secondary, this), m_lineWatchdog(this)
{
    PollTimer.setObjectName(QStringLiteral("PollTimer"));
    GetServerVersionTimer.setObjectName(QStringLiteral("GetServerVersionTimer"));
    setIntervals(m_intervals);
    // Until the first poll has been left unanswered, the primary counts as up.
    m_primary.setUp(true);

    connect(&PollTimer, &QTimer::timeout, this, &ServerLink::PollTimer_Timer);
    connect(&GetServerVersionTimer, &QTimer::timeout, this, &ServerLink::GetServerVersionTimer_Timer);
    connect(&m_primary, &ServerChannel::datagramArrived, this, &ServerLink::primaryArrival);
    connect(&m_secondary, &ServerChannel::datagramArrived, this, &ServerLink::secondaryArrival);
    connect(&m_primary, &ServerChannel::strangerDropped, this, &ServerLink::strangerDropped);
    connect(&m_secondary, &ServerChannel::strangerDropped, this, &ServerLink::strangerDropped);
    connect(&m_primary, &ServerChannel::displayChanged, this, &ServerLink::displayChanged);
    connect(&m_secondary, &ServerChannel::displayChanged, this, &ServerLink::displayChanged);
    m_strangerTimer.setSingleShot(true);
    connect(&m_strangerTimer, &QTimer::timeout, this, &ServerLink::reportStrangers);
    // The line watchdog talks to the primary server only, and never waits for its answer.
    m_lineWatchdog.setSender([this](const QByteArray &datagram) { m_primary.send(datagram); });
}

void ServerLink::setIntervals(const Intervals &intervals)
{
    m_intervals = intervals;
    GetServerVersionTimer.setInterval(intervals.versionCheck);
    m_primary.setIntervals(intervals.replyWait, intervals.primaryLight);
    m_secondary.setIntervals(intervals.replyWait, intervals.secondaryLight);
    m_strangerTimer.setInterval(intervals.strangerReport);
    m_lineWatchdog.setIntervals(intervals.dtrPulse, intervals.watchDogPeriod, intervals.watchDogRTSTick);
}

QString ServerLink::defaultLocalIp()
{
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString ServerLink::hostName() const
{
    return QHostInfo::localHostName();
}

QString ServerLink::hostAddress() const
{
    return m_primary.localAddressText(m_settings.defaultLocalIP);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void ServerLink::openNetwork(const Settings &settings)
{
    m_settings = settings;
    m_networkMode = true;
    emit displayChanged(); // the indicators are shown in network mode

    m_primary.setRemoteHost(settings.primaryServerHost);
    const BindResult primaryBind = m_primary.bind(settings.localBindIP);
    // Without a secondary its socket keeps whatever binding it has, but hears no server.
    m_secondary.setRemoteHost(settings.secondaryServerHost);
    const BindResult secondaryBind =
        m_secondary.isConfigured() ? m_secondary.bind(settings.localBindIP) : BindResult::Bound;
    emit monitorEvent(QStringLiteral("System"),
                      QStringLiteral("TCP/IP comms engine looks for ") + settings.primaryServerHost);

    const auto failed = [&](BindResult r) { return primaryBind == r || secondaryBind == r; };
    QString box;
    if (failed(BindResult::AddressNotAvailable)) {
        box = QStringLiteral("Cannot assign requested address of ") + m_settings.localBindIP +
              QStringLiteral(" as a local IP\r\r");
        if (m_settings.localBindIP != m_settings.defaultLocalIP)
            box += QStringLiteral("Will revert to Default of ") + m_settings.defaultLocalIP +
                   QStringLiteral(" instead.");
        emit monitorEvent(QStringLiteral("ERROR ***"),
                          QString(box).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
        // Both sockets move to the PC's own address before anything is sent: the first poll and
        // version request then go out from where the answers come back, and the secondary is
        // heard as well, as if that address had been set by hand.
        m_settings.localBindIP = m_settings.defaultLocalIP;
        if (m_primary.rebind(m_settings.localBindIP) != BindResult::Bound)
            reportBindFailure(m_primary, m_settings.localBindIP);
        if (m_secondary.isConfigured() && m_secondary.rebind(m_settings.localBindIP) != BindResult::Bound)
            reportBindFailure(m_secondary, m_settings.localBindIP);
    } else if (failed(BindResult::ProtocolNotAvailable)) {
        box = NoTcpIpMessage;
        emit monitorEvent(QStringLiteral("ERROR ***"), NoTcpIpMessage);
    } else {
        // Not the operator's to answer, but without its socket a server is never heard.
        if (primaryBind == BindResult::OtherError)
            reportBindFailure(m_primary, settings.localBindIP);
        if (secondaryBind == BindResult::OtherError)
            reportBindFailure(m_secondary, settings.localBindIP);
    }

    PollTimer_Timer();
    PollTimer.setInterval(m_intervals.firstPoll);
    PollTimer.start();

    if (!box.isEmpty() && m_criticalBox)
        m_criticalBox(box);
}

void ServerLink::serialMode()
{
    PollTimer.stop();
    m_networkMode = false;
    emit displayChanged();
}

void ServerLink::reportBindFailure(const ServerChannel &channel, const QString &address)
{
    QString comment =
        QStringLiteral("The %1 server's socket could not be bound to port %2 at %3: %4")
            .arg(channel.role() == ServerChannel::Role::Primary ? QStringLiteral("primary")
                                                                : QStringLiteral("secondary"))
            .arg(channel.clientPort())
            .arg(address.isEmpty() ? QStringLiteral("any local address") : address, channel.bindError());
    if (channel.clientPort() < 1024)
        comment += QStringLiteral(" (ports below 1024 need root or the CAP_NET_BIND_SERVICE capability)");
    emit monitorEvent(QStringLiteral("ERROR ***"), comment);
}

void ServerLink::closeSockets()
{
    m_primary.close();
    m_secondary.close();
}

// ---------------------------------------------------------------------------------------------
// Sending

void ServerLink::report(SendResult result)
{
    // One box at a time: the polls go on while it is open.
    if (result != SendResult::NotAvailable || m_notAvailableShown)
        return;
    emit monitorEvent(QStringLiteral("ERROR ***"), NotAvailableMessage);
    if (!m_criticalBox)
        return;
    m_notAvailableShown = true;
    m_criticalBox(NotAvailableMessage);
    m_notAvailableShown = false;
}

void ServerLink::pollServer(ServerChannel &channel)
{
    // Each server hears the primary socket's name and address in the poll.
    SendResult result = channel.send(ServerDatagram::poll(hostName(), hostAddress()));
    channel.armReplyWait();
    if (m_version.major == 0) {
        const SendResult request =
            channel.send(ServerDatagram::versionRequest(channel.localAddressText(m_settings.defaultLocalIP)));
        if (result == SendResult::Sent)
            result = request;
        if (!GetServerVersionTimer.isActive())
            GetServerVersionTimer.start();
    }
    report(result);
}

void ServerLink::PollTimer_Timer()
{
    PollTimer.setInterval(m_intervals.poll);
    if (m_primary.isConfigured())
        pollServer(m_primary);
    if (m_secondary.isConfigured())
        pollServer(m_secondary);
    else
        m_secondary.armReplyWait(); // its display says that none is configured
}

ServerLink::InUse ServerLink::serverInUse() const
{
    return !m_primary.isUp() && m_secondary.isUp() ? InUse::Secondary : InUse::Primary;
}

void ServerLink::sendRS232(const QByteArray &packet)
{
    ServerChannel *channel = m_primary.isUp() ? &m_primary : (m_secondary.isUp() ? &m_secondary : nullptr);
    if (!channel) {
        emit monitorEvent(QStringLiteral("Warning **"),
                          QStringLiteral("No VantorelServer is reachable: packet ") +
                              QString::fromLatin1(packet.toHex(' ').toUpper()) +
                              QStringLiteral(" was not sent"));
        return;
    }
    const SendResult result = channel->send(ServerDatagram::packet(packet, hostName(), hostAddress()));
    channel->armReplyWait();
    report(result);
}

void ServerLink::sendAreaStatusRequest()
{
    m_primary.send(ServerDatagram::AreaStatusRequest);
}

// ---------------------------------------------------------------------------------------------
// Arrivals

void ServerLink::primaryArrival(const QByteArray &datagram)
{
    if (datagram.isEmpty())
        return;
    if (ServerDatagram::isVersionReply(datagram))
        GetServerVersion(datagram);
    if (const auto status = ServerDatagram::readAreaStatus(datagram))
        emit areaStatusHeard(status->area, status->preset);
    // A packet is taken from one server only: while the secondary is in use, from it alone.
    if (serverInUse() == InUse::Primary)
        takeRelay(datagram);
}

void ServerLink::secondaryArrival(const QByteArray &datagram)
{
    if (datagram.isEmpty())
        return;
    if (ServerDatagram::isVersionReply(datagram))
        GetServerVersion(datagram);
    if (serverInUse() == InUse::Secondary)
        takeRelay(datagram);
}

void ServerLink::takeRelay(const QByteArray &datagram)
{
    const auto packetText = ServerDatagram::readRelayPacketText(datagram);
    if (packetText && m_inbox)
        m_inbox(InboxLine::make(*packetText, Clock::now(), InboxLine::OriginServer));
}

void ServerLink::strangerDropped(const QHostAddress &sender)
{
    ++m_strangers;
    m_lastStranger = sender.toString();
    if (!m_strangerTimer.isActive())
        reportStrangers();
}

void ServerLink::reportStrangers()
{
    if (m_strangers == 0)
        return;
    const QString comment =
        m_strangers == 1
            ? QStringLiteral("A datagram from %1 was dropped: it is not a configured server")
                  .arg(m_lastStranger)
            : QStringLiteral(
                  "%1 datagrams from addresses that are not configured servers were dropped, the last "
                  "from %2")
                  .arg(m_strangers)
                  .arg(m_lastStranger);
    m_strangers = 0;
    emit monitorEvent(QStringLiteral("Warning **"), comment);
    m_strangerTimer.start();
}

// ---------------------------------------------------------------------------------------------
// Version

void ServerLink::GetServerVersion(const QByteArray &reply)
{
    m_version = ServerDatagram::readVersion(reply);
}

void ServerLink::GetServerVersionTimer_Timer()
{
    GetServerVersionTimer.stop();
    if (!m_primary.isUp() && !m_secondary.isUp())
        return;
    if (ServerDatagram::isAtLeast(m_version, RequiredMajor, RequiredMinor))
        return;
    // Polling stops and the primary is marked down before the box, so that no second check
    // runs while it is open.
    PollTimer.stop();
    if (m_version.major != 0) {
        // A server that named a version too old stays down: an answer to the last poll may still
        // be on its way, and no later poll would ever mark it down again.
        m_primary.holdDown();
    } else {
        // No version heard in time: the server may only be slow, and what it sends later marks
        // it up again.
        m_primary.stopLight();
        m_primary.armReplyWait();
    }
    emit monitorEvent(QStringLiteral("ERROR ***"),
                      QStringLiteral("Vantorel Server v%1.%2 refused: v6.5 or newer is required")
                          .arg(m_version.major)
                          .arg(m_version.minor));
    if (m_criticalBox)
        m_criticalBox(VersionRequiredMessage);
}
