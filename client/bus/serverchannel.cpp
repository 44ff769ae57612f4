/*
 * Talks UDP with one server, primary or secondary; the role picks the ports, timer names and
 * texts. The remote host is an IP address or a name looked up in the background; send writes to
 * the first address found, and readPending passes on only datagrams from those addresses. Two
 * repeating timers drive the status light: replyWaitTimer, unless a reply stops it, blinks the
 * light red and marks the server down, while lightTimer, started by replies, blinks it green and
 * marks it up. holdDown keeps replies from stopping the red blink.
 */
#include "serverchannel.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

ServerChannel::ServerChannel(Role role, QObject *parent)
    : QObject(parent), m_role(role), m_socket(new QUdpSocket(this))
{
    const bool primary = role == Role::Primary;
    replyWaitTimer.setObjectName(primary ? QStringLiteral("WaitForOKfromServerTimer")
                                         : QStringLiteral("WaitForOKfromSecondaryServerTimer"));
    lightTimer.setObjectName(primary ? QStringLiteral("pulseServerLightTimer")
                                     : QStringLiteral("PulseSecondaryServerLightTimer"));
    setIntervals(250, primary ? 1000 : 1005);
    connect(&replyWaitTimer, &QTimer::timeout, this, &ServerChannel::replyWaitTick);
    connect(&lightTimer, &QTimer::timeout, this, &ServerChannel::lightTick);
    connect(m_socket, &QUdpSocket::readyRead, this, &ServerChannel::readPending);
}

ServerChannel::~ServerChannel()
{
    // A pending lookup is aborted so that its callback does not run for this object afterwards.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

quint16 ServerChannel::serverPort() const
{
    return m_role == Role::Primary ? PrimaryServerPort : SecondaryServerPort;
}

quint16 ServerChannel::clientPort() const
{
    return m_role == Role::Primary ? PrimaryClientPort : SecondaryClientPort;
}

QString ServerChannel::warningText() const
{
    return m_role == Role::Primary ? QStringLiteral("Primary Server is Unreachable!")
                                   : QStringLiteral("Secondary Server is Unreachable!");
}

void ServerChannel::setIntervals(int replyWaitMs, int lightMs)
{
    replyWaitTimer.setInterval(replyWaitMs);
    lightTimer.setInterval(lightMs);
}

void ServerChannel::setRemoteHost(const QString &host)
{
    // A new host cancels an earlier lookup, so an answer for the old name cannot overwrite the new
    // addresses.
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_host = host.trimmed();
    m_remote.clear();
    m_lookupFailed = false;
    m_heldDown = false;
    QHostAddress address;
    // An empty host leaves no address; send then returns Failed, as no lookup has failed.
    if (m_host.isEmpty())
        return;
    // Text that parses as an address is used at once; any other text is looked up as a name.
    if (address.setAddress(m_host))
        m_remote << address;
    else
        lookUp();
}

void ServerChannel::lookUp()
{
    m_lookupId = QHostInfo::lookupHost(m_host, this, [this](const QHostInfo &info) {
        m_lookupId = -1;
        m_remote.clear();
        for (const QHostAddress &a : info.addresses()) {
            // Only IPv4 addresses are kept, the family bind uses when no local address is given.
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                m_remote << a;
        }
        // A name with no IPv4 address counts as failed: send then returns NotAvailable and looks
        // it up again.
        m_lookupFailed = m_remote.isEmpty();
    });
}

ServerChannel::BindResult ServerChannel::bind(const QString &localAddress)
{
    // Any state but unconnected counts as bound; rebind aborts first to get past this.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return BindResult::AlreadyBound;
    m_bindError.clear();
    // An empty local address binds all IPv4 interfaces; text that is no address gives a null
    // address, caught next.
    const QHostAddress local = localAddress.trimmed().isEmpty() ? QHostAddress(QHostAddress::AnyIPv4)
                                                                : QHostAddress(localAddress.trimmed());
    if (local.isNull()) {
        // Not an address at all: no local address can be assigned from it.
        m_bindError = QStringLiteral("%1 is not an IP address").arg(localAddress);
        return BindResult::AddressNotAvailable;
    }
    if (m_socket->bind(local, clientPort()))
        return BindResult::Bound;
    m_bindError = m_socket->errorString();
    // The socket error is sorted into the results callers tell apart; its text stays in
    // m_bindError.
    switch (m_socket->error()) {
    case QAbstractSocket::SocketAddressNotAvailableError:
        return BindResult::AddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return BindResult::ProtocolNotAvailable;
    default:
        return BindResult::OtherError;
    }
}

ServerChannel::BindResult ServerChannel::rebind(const QString &localAddress)
{
    m_socket->abort();
    return bind(localAddress);
}

bool ServerChannel::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

QString ServerChannel::localAddressText(const QString &fallback) const
{
    const QHostAddress local = m_socket->localAddress();
    // An unbound socket, or one bound to any address, gives the fallback, as neither names one
    // local interface.
    if (!isBound() || local.isNull() || local == QHostAddress(QHostAddress::AnyIPv4) ||
        local == QHostAddress(QHostAddress::Any))
        return fallback;
    return local.toString();
}

void ServerChannel::close()
{
    m_socket->abort();
}

ServerChannel::SendResult ServerChannel::send(const QByteArray &datagram)
{
    // While a lookup runs the send simply fails; after a failed lookup it is NotAvailable, and a
    // new lookup starts unless one runs already.
    if (m_remote.isEmpty()) {
        if (!m_lookupFailed)
            return SendResult::Failed;
        // Try the name again for the next send: the name service may be back by then.
        if (m_lookupId < 0)
            lookUp();
        return SendResult::NotAvailable;
    }
    // An unbound socket would bind itself to a passing port, where no answer would reach it.
    if (!isBound())
        return SendResult::Failed;
    const qint64 written = m_socket->writeDatagram(datagram, m_remote.first(), serverPort());
    // A datagram written only in part counts as failed.
    return written == datagram.size() ? SendResult::Sent : SendResult::Failed;
}

void ServerChannel::holdDown()
{
    // Held down, replies no longer stop the reply wait or start the green light, so once the wait
    // ticks the light blinks red.
    m_heldDown = true;
    lightTimer.stop();
    armReplyWait();
}

void ServerChannel::armReplyWait()
{
    // Enabling a running timer does not restart its countdown.
    if (!replyWaitTimer.isActive())
        replyWaitTimer.start();
}

bool ServerChannel::fromServer(const QHostAddress &sender) const
{
    for (const QHostAddress &a : m_remote) {
        // An IPv4-mapped IPv6 sender matches the plain IPv4 address it carries.
        if (a.isEqual(sender, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

void ServerChannel::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        if (!fromServer(datagram.senderAddress())) {
            emit strangerDropped(datagram.senderAddress());
            continue;
        }
        // A reply stops the red countdown and starts the green blink unless held down; the
        // datagram is passed on either way.
        if (!m_heldDown) {
            replyWaitTimer.stop();
            if (!lightTimer.isActive())
                lightTimer.start();
        }
        m_lastSender = datagram.senderAddress();
        emit datagramArrived(datagram.data());
    }
}

ServerChannel::Light ServerChannel::toggled(Light current, Light colour)
{
    // A light already in the colour goes grey, any other light takes the colour: red on red gives
    // grey, red on green gives red, so a repeating tick blinks.
    return current == colour ? Light::Grey : colour;
}

void ServerChannel::replyWaitTick()
{
    lightTimer.stop();
    m_up = false;
    // A secondary that is not configured shows a steady grey and no warning instead of blinking
    // red.
    if (m_role == Role::Secondary && !isConfigured()) {
        m_display = {Light::Grey, QStringLiteral("No Secondary Server has been specified..."), false};
    } else {
        m_display.light = toggled(m_display.light, Light::Red);
        m_display.toolTip =
            m_role == Role::Primary ? QStringLiteral("No Connection...") : QStringLiteral("Not Connected...");
        m_display.warningShown = true;
    }
    emit displayChanged();
}

void ServerChannel::lightTick()
{
    // Each green tick marks the server up, hides the warning and names the last sender in the tool
    // tip.
    m_up = true;
    m_display.warningShown = false;
    m_display.toolTip =
        (m_role == Role::Primary ? QStringLiteral("Successfully Connected to Primary Server at ")
                                 : QStringLiteral("Successfully Connected to Secondary at ")) +
        m_lastSender.toString();
    m_display.light = toggled(m_display.light, Light::Green);
    emit displayChanged();
}
