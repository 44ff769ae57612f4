/*
 * Builds and wires the server's parts. Bus packets flow from the link to the relay, and datagrams
 * flow from the UDP endpoint to the handler. OpenComms pushes the stored settings into every part,
 * then reopens the serial port and binds UDP. start() runs the timers once the parts exist. Port
 * loss and return reset the link's read state, write monitor rows and emit detailsChanged.
 */
#include "serverengine.h"

#include "addresschanger.h"
#include "areapresettable.h"
#include "busrelay.h"
#include "clientlist.h"
#include "clientsender.h"
#include "clock.h"
#include "datagramhandler.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "releasehistory.h"
#include "seriallink.h"
#include "transmitqueue.h"
#include "velonpacket.h"

#include <QHostInfo>
#include <QNetworkInterface>

// Each part is given only parts built before it in this list. Members are initialised in
// declaration order, so the header's member order must match this list.
ServerEngine::ServerEngine(SerialBusPort *port, ModemLines *lines, QObject *parent)
    : QObject(parent), m_port(port), m_monitor(new MonitorLog(this)), m_queue(new TransmitQueue(this)),
      m_link(new SerialLink(port, m_queue, m_monitor, this)), m_clients(new ClientList(this)),
      m_endpoint(new UdpEndpoint(this)), m_sender(new ClientSender(m_endpoint, m_clients, this)),
      m_relay(new BusRelay(m_sender, this)), m_areas(new AreaPresetTable(this)),
      m_lines(new LineSupervision(lines, m_sender, this)),
      m_addressChanger(new AddressChanger(m_monitor, this)),
      m_handler(new DatagramHandler(DatagramHandler::Services{m_endpoint, m_clients, m_sender, m_link,
                                                              m_areas, m_lines, m_addressChanger, m_monitor},
                                    this))
{
    connect(m_link, &SerialLink::packetReceived, m_relay, &BusRelay::append);
    // Before relaying, the relay has the link read whatever bytes are already waiting.
    connect(m_relay, &BusRelay::aboutToRelay, m_link, &SerialLink::readWaiting);
    connect(m_relay, &BusRelay::areaPresetHeard, this, &ServerEngine::AreaPresetMessage);
    connect(m_endpoint, &UdpEndpoint::datagramArrived, m_handler, &DatagramHandler::Winsock1_DataArrival);
    // A lost or missing port is tried again by itself (every few seconds, its name resolved
    // afresh); packets that waited too long for it are dropped rather than sent late.
    connect(m_port, &SerialBusPort::lost, this, &ServerEngine::portLost);
    connect(m_port, &SerialBusPort::reopened, this, &ServerEngine::portBack);
    connect(m_port, &SerialBusPort::staleDropped, this, [this](int, const QString &message) {
        m_monitor->add(MonitorLog::TypeError, QString(), Clock::now(), message);
    });
    // The lambda captures this, so the destructor clears it before the engine goes away.
    m_port->setStaleDropper([this](qint64 queuedBefore) { return m_queue->dropQueuedBefore(queuedBefore); });

    // A value of the settings file too long to be read is one row, however often it is asked for.
    m_settings.setProblemReporter([this](const QString &text) {
        m_monitor->add(MonitorLog::TypeError, QString(), Clock::now(), text);
    });

    // Every 3 s the client list ages its entries.
    RemoveClientsTimer.setInterval(3000);
    connect(&RemoveClientsTimer, &QTimer::timeout, m_clients, &ClientList::age);
    // The timer fires every 60 s, and the handler writes a heartbeat row on every tenth tick.
    TenMinuteIntevalTimer.setInterval(60000);
    connect(&TenMinuteIntevalTimer, &QTimer::timeout, this, &ServerEngine::TenMinuteIntevalTimer_Timer);
}

ServerEngine::~ServerEngine()
{
    // The port outlives the engine: it must not reach for the queue any more.
    m_port->setStaleDropper({});
}

void ServerEngine::start()
{
    m_startTime = Clock::now();
    m_monitor->restart(m_startTime);
    m_lines->CDCTSTimer.start();
    m_lines->EnableWatchdogTimer.start();
    RemoveClientsTimer.start();
    // The first read after start-up happens through the link's delay timer, in either mode.
    m_link->USBDelayTimer.start();
    TenMinuteIntevalTimer.start();
}

bool ServerEngine::needsCommsSettings() const
{
    // A line-settings text made only of separators means no field has been filled in.
    return m_settings.comms().lineSettingsText() == QLatin1String(",,,");
}

QHostAddress ServerEngine::localAddress(const QString &configured) const
{
    QHostAddress address;
    if (!configured.isEmpty() && address.setAddress(configured))
        return address;
    // Nothing stored: the PC's own address.
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    }
    return QHostAddress(QHostAddress::LocalHost);
}

ServerEngine::OpenOutcome ServerEngine::OpenComms()
{
    const CommsSettings s = m_settings.comms();
    OpenOutcome outcome;
    const QDateTime now = Clock::now();

    // Every setting reaches its part before the port is reopened, so the new link starts with the
    // new limits and mode.
    m_configuredPort = s.comPort;
    m_link->setUsbMode(s.useUsb);
    m_link->setUsbDelay(s.usbDelay);
    m_link->setMaxWrites(s.maxWrites);
    m_queue->setLimit(s.queueLimit);
    m_queue->setSenderLimit(s.senderQueueLimit);
    m_handler->limiter().setRate(s.senderRate);
    m_clients->setLimit(s.clientLimit);
    m_handler->setAdminHosts(s.adminHosts);
    m_addressChanger->configure(s.networkConnection, s.networkCommand, s.restartCommand);
    QHostAddress broadcast;
    // An unparsable broadcast text is logged and replaced by 255.255.255.255.
    if (!broadcast.setAddress(s.broadcastAddress)) {
        m_monitor->add(MonitorLog::TypeError, s.broadcastAddress, now,
                       QStringLiteral("Broadcast address not valid, 255.255.255.255 used"));
        broadcast = QHostAddress(QHostAddress::Broadcast);
    }
    m_endpoint->setBroadcastAddress(broadcast);
    m_primary = s.primary;

    m_port->close();
    // Bytes held from the previous link are dropped, so they are never joined to the new link's
    // first bytes.
    m_link->resetReadState();
    const SerialBusPort::OpenResult opened = m_port->open(s.comPort, s.lineSettingsText());
    outcome.portError = opened.error;
    if (outcome.portError != SerialBusPort::OpenError::None) {
        outcome.portErrorText = opened.detail;
        // The device the setting led to, when it names another (a number, a link).
        const QString device = opened.device.isEmpty() || opened.device == s.comPort
                                   ? QString()
                                   : opened.device + QStringLiteral(": ");
        m_monitor->add(MonitorLog::TypeError, QString(), now,
                       QStringLiteral("Serial port %1 not opened: %2%3").arg(s.comPort, device, outcome.portErrorText));
        // A device that is missing or held may come (back): keep trying. Wrong settings stay wrong.
        if (outcome.portError != SerialBusPort::OpenError::Settings && !s.comPort.isEmpty())
            m_port->keepTrying();
    }

    // The warning row appears only for a text that does not parse. localAddress then falls back to
    // the PC's own address.
    if (!s.localIp.isEmpty() && QHostAddress(s.localIp).isNull())
        m_monitor->add(MonitorLog::TypeError, s.localIp, now,
                       QStringLiteral("Local IP address not valid, the PC's own address used"));
    const QHostAddress local = localAddress(s.localIp);
    // The primary and secondary servers use separate server and client port pairs.
    outcome.bind = m_endpoint->bind(local, m_primary ? PrimaryServerPort : SecondaryServerPort,
                                    m_primary ? PrimaryClientPort : SecondaryClientPort);
    if (!outcome.bind.bound) {
        m_monitor->add(MonitorLog::TypeError, QString(), now,
                       QStringLiteral("UDP port %1 on %2 not bound: %3")
                           .arg(m_endpoint->serverPort())
                           .arg(local.toString(), outcome.bind.error));
    }
    emit detailsChanged();
    return outcome;
}

void ServerEngine::portLost(const QString &message)
{
    m_monitor->add(MonitorLog::TypeError, QString(), Clock::now(), message);
    // A half-read packet from the lost link would otherwise be glued to the first bytes after
    // reopening.
    m_link->resetReadState();
    emit detailsChanged();
}

void ServerEngine::portBack(const QString &message)
{
    m_link->resetReadState();
    m_monitor->add(MonitorLog::TypeSystem, QString(), Clock::now(), message);
    // Release restarts so that packets queued while the port was down are written.
    m_link->startRelease();
    emit detailsChanged();
}

void ServerEngine::setPrimaryServer(bool primary)
{
    m_primary = primary;
    emit detailsChanged();
}

QString ServerEngine::serverName() const
{
    return QHostInfo::localHostName();
}

QString ServerEngine::ipAddress() const
{
    return m_endpoint->serverIp();
}

QString ServerEngine::portsUsed() const
{
    return QString::number(m_endpoint->serverPort()) + QStringLiteral(", ") +
           QString::number(m_endpoint->clientPort());
}

QString ServerEngine::serverType() const
{
    return m_primary ? QStringLiteral("Primary") : QStringLiteral("Secondary");
}

QString ServerEngine::devicePath() const
{
    return m_port->isOpen() ? m_port->devicePath() : QString();
}

void ServerEngine::AreaPresetMessage(int area, int preset)
{
    m_areas->setPreset(area, preset);
    m_flashes.append(area, AreaFlashList::secondsSinceMidnight());
    emit areaFlashed(area);
}

void ServerEngine::queueOwnPacket(const QByteArray &packet)
{
    // Only an accepted packet starts the release. Every kind of refusal writes the same "Transmit
    // queue full" row.
    if (m_link->queuePacket(packet, OwnSender) == TransmitQueue::Refusal::None) {
        m_link->startRelease();
        return;
    }
    m_monitor->add(MonitorLog::TypeError, VelonPacket::trimmedText(packet), Clock::now(),
                   QStringLiteral("Transmit queue full, refused from %1").arg(OwnSender));
}

void ServerEngine::clearDisplay()
{
    m_link->history()->clear();
    // The head stays, so the packet already written and waiting for its echo can still be retired
    // by it.
    m_queue->clearAllButHead();
    m_monitor->restart(Clock::now());
}

void ServerEngine::TenMinuteIntevalTimer_Timer()
{
    // Ten one-minute ticks give one heartbeat row every ten minutes.
    if (++m_heartBeatCount < 10)
        return;
    m_heartBeatCount = 0;
    const QDateTime now = Clock::now();
    m_monitor->add(MonitorLog::TypeHeartBeat, QString(), now, uptimeText(m_startTime.secsTo(now)));
}

QString ServerEngine::uptimeText(qint64 seconds)
{
    // For example, 3725 s gives 1 h, then 125 s leaves 2 m, and the rest is 5 s, shown as "uptime:
    // 1h 2m 5s".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - 3600 * hours) / 60;
    const qint64 rest = seconds - 3600 * hours - 60 * minutes;
    return QStringLiteral("uptime: %1h %2m %3s").arg(hours).arg(minutes).arg(rest);
}

QString ServerEngine::versionText()
{
    // The three numbers come from macros defined outside this file, at build time.
    return QStringLiteral("v%1.%2  build %3")
        .arg(VANTOREL_VERSION_MAJOR)
        .arg(VANTOREL_VERSION_MINOR)
        .arg(VANTOREL_VERSION_BUILD);
}
