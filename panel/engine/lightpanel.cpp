/*
 * Drives the panel over one UDP socket. The constructor sets the timers' periods and starts a
 * lookup when the server is given by name; bind() claims the panel port; start() primes both daily
 * times, sends the start packets and starts the timers. Every outgoing datagram goes through
 * send(), which drops it while no server address is known. Incoming datagrams pass
 * readDatagrams(), which keeps only the server's, and then receive(), which answers power-save
 * questions and tracks the area's preset. Power saving runs on the one-second screen-saver tick: a
 * question through ECHO, a one-second wait for objections, then the dim, and the recall once the
 * saver stops.
 */
#include "lightpanel.h"

#include "clock.h"
#include "panelechotexts.h"
#include "panelpacket.h"
#include "taggedfield.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace {
const QString ServerNotAvailable = QStringLiteral("The VantorelServer is not available - please check with "
                                                  "your network administrator to rectify - and retry.");

// The area after a power-save prefix at the start of text: its leading digits (at most three).
int areaAfter(const QByteArray &text, const char *prefix)
{
    if (!text.startsWith(prefix))
        return 0;
    // At most three characters are read after the prefix, and reading stops at the first
    // non-digit: "12x" gives 12 and "1234" gives 123. Text without the prefix gives 0.
    const QByteArray digits = text.mid(qstrlen(prefix), 3);
    int area = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        area = area * 10 + (c - '0');
    }
    return area;
}

// The PC's own address, as the datagrams name it when the socket listens on every address.
QHostAddress ownAddress()
{
    // Returns the first non-loopback IPv4 address in the order the library lists them, and
    // loopback only when there is none.
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a;
    }
    return QHostAddress(QHostAddress::LocalHost);
}

QByteArray echo(const QByteArray &text)
{
    return "ECHO:" + text + "ENDECHO";
}
} // namespace

LightPanel::LightPanel(const PanelSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_socket(new QUdpSocket(this)),
      m_hostName(QHostInfo::localHostName()), m_cleanUp(settings.CleanUpAtThisTime),
      m_shutdown(settings.ShutdownAtThisTime)
{
    // The first poll comes after 5 s; PollTimer_Timer() then shortens the period to 2.4 s.
    PollTimer.setInterval(5000);
    CheckforScreenSaverTimer.setInterval(1000);
    CheckResponsefromotherBeamtilesTimer.setInterval(1000);
    // Single shot: each power-save question opens one window of one second for other panels'
    // objections.
    CheckResponsefromotherBeamtilesTimer.setSingleShot(true);
    // Ticks once a minute to count the minutes of a power-save suspension.
    PowerSaveTimoutTimer.setInterval(60000);
    CleanUpTimer.setInterval(1000);
    ShutdownTimer.setInterval(1000);
    connect(&PollTimer, &QTimer::timeout, this, &LightPanel::PollTimer_Timer);
    connect(&CheckforScreenSaverTimer, &QTimer::timeout, this, &LightPanel::CheckforScreenSaverTimer_Timer);
    connect(&CheckResponsefromotherBeamtilesTimer, &QTimer::timeout, this,
            &LightPanel::CheckResponsefromotherBeamtilesTimer_Timer);
    connect(&PowerSaveTimoutTimer, &QTimer::timeout, this, &LightPanel::PowerSaveTimoutTimer_Timer);
    connect(&CleanUpTimer, &QTimer::timeout, this, &LightPanel::CleanUpTimer_Timer);
    connect(&ShutdownTimer, &QTimer::timeout, this, &LightPanel::ShutdownTimer_Timer);
    connect(m_socket, &QUdpSocket::readyRead, this, &LightPanel::readDatagrams);

    const QString host = m_settings.RemoteHost.trimmed();
    if (!host.isEmpty()) {
        // A host name gives a null address, which tells a name apart from a literal address.
        m_server = QHostAddress(host);
        // A name is looked up in the background: a slow or absent name server must not hold the
        // window. Until the answer comes nothing is sent.
        if (m_server.isNull()) {
            m_lookingUp = true;
            QHostInfo::lookupHost(host, this, &LightPanel::serverLookedUp);
        }
    }
}

void LightPanel::serverLookedUp(const QHostInfo &info)
{
    m_lookingUp = false;
    // The first IPv4 answer wins, and IPv6 answers are skipped.
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            m_server = a;
            break;
        }
    }
    // A failed lookup, or one with no IPv4 answer, leaves the server null, so every later send is
    // dropped.
    if (m_server.isNull()) {
        emit logLine(QStringLiteral("The server name %1 could not be looked up (%2): nothing is sent")
                         .arg(info.hostName(), info.errorString()));
        return;
    }
    emit logLine(QStringLiteral("Server %1 is at %2").arg(info.hostName(), m_server.toString()));
    // A lookup that ends after start() sends the start packets here; one that ends before start()
    // leaves them to start().
    if (m_started)
        sendStartPackets();
}

LightPanel::~LightPanel() = default;

bool LightPanel::bind(const QHostAddress &localAddress, QString *error)
{
    // A null address means every IPv4 address of the PC.
    const QHostAddress address = localAddress.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : localAddress;
    if (m_socket->bind(address, PanelPort)) {
        // With every address bound, m_hostIp is the first non-loopback IPv4 address; otherwise it
        // is the address asked for.
        m_hostIp = localAddress.isNull() ? ownAddress() : localAddress;
        return true;
    }
    // error must point to a string, and it is written only on failure. A port in use gets its own
    // sentence; any other failure quotes the socket's error.
    if (m_socket->error() == QAbstractSocket::AddressInUseError) {
        *error = QStringLiteral(
            "TCP Port 1001 is already being used by some application on this PC. It is required "
            "to be free for Beamtile to operate. Please close the application and then restart "
            "Beamtile");
    } else {
        *error = QStringLiteral("Beamtile can not use port 1001 at %1: %2")
                     .arg(address.toString(), m_socket->errorString());
    }
    return false;
}

void LightPanel::start()
{
    m_started = true;
    // Logged only when no lookup is under way, because serverLookedUp() reports its own result.
    if (m_server.isNull() && !m_lookingUp)
        emit logLine(QStringLiteral("No server address (RemoteHost) that can be reached: nothing is sent"));
    // The daily times count from now: a panel started after them waits for the next day.
    m_cleanUp.check(Clock::now());
    m_shutdown.check(Clock::now());
    // A server name still being looked up gets these when its address is known.
    if (!m_server.isNull())
        sendStartPackets();
    PollTimer.start();
    CheckforScreenSaverTimer.start();
    PowerSaveTimoutTimer.start();
    CleanUpTimer.start();
    ShutdownTimer.start();
}

void LightPanel::sendStartPackets()
{
    // The ask comes first, so the server's report sets CurrentAreaPreset; the start preset is then
    // recalled unless it is 0.
    AskforCurrentPreset(m_settings.AreaToControl);
    if (m_settings.BeamtileisStartedPreset != 0) {
        GoAreaPreset(m_settings.AreaToControl, m_settings.BeamtileisStartedPreset,
                     QString::number(m_settings.BeamtileisStartedFadeTime));
    }
}

std::array<bool, 4> LightPanel::litButtons() const
{
    std::array<bool, 4> lit{};
    for (std::size_t i = 0; i < lit.size(); ++i)
        lit[i] = CurrentAreaPreset != 0 && m_settings.ButtonPreset[i] == CurrentAreaPreset;
    return lit;
}

QByteArray LightPanel::hostFields() const
{
    const QHostAddress local = m_socket->localAddress();
    return "HOSTNAME:" + m_hostName.toLatin1() + "ENDHOSTNAME  HOSTIP:" + local.toString().toLatin1() +
           "ENDHOSTIP";
}

void LightPanel::send(const QByteArray &datagram)
{
    // Without a server address, nothing is sent and nothing is reported.
    if (m_server.isNull())
        return;
    // Only a failure to hand the datagram to the system is seen here, and each such failure emits
    // criticalMessage; UDP gives no word of delivery.
    if (m_socket->writeDatagram(datagram, m_server, ServerPort) < 0) {
        emit logLine(
            QStringLiteral("Send to %1 failed: %2").arg(m_server.toString(), m_socket->errorString()));
        emit criticalMessage(ServerNotAvailable);
    }
}

void LightPanel::sendRS232(const QByteArray &packet)
{
    // For packet P the datagram reads "RS232:P" + "ENDRS232  " followed by the host fields.
    send("RS232:" + packet + "ENDRS232  " + hostFields());
}

void LightPanel::GoAreaPreset(int area, int preset, const QString &fade)
{
    const QByteArray packet = PanelPacket::presetRecall(area, preset, fade);
    // An empty packet is not sent at all; that covers preset 0, a bad fade and an area outside
    // 0..255.
    if (!packet.isEmpty())
        sendRS232(packet);
}

void LightPanel::AskforCurrentPreset(int area)
{
    sendRS232(PanelPacket::askCurrentPreset(area));
}

void LightPanel::buttonClicked(int index)
{
    // Indexes outside 0..3 are ignored, so only the four button presets are read.
    if (index < 0 || index > 3)
        return;
    GoAreaPreset(m_settings.AreaToControl, m_settings.ButtonPreset[std::size_t(index)],
                 QString::number(m_settings.ButtonPresetFadeTime));
}

void LightPanel::PollTimer_Timer()
{
    // Any period under 30 s becomes 2.4 s, the starting 5 s included, while a longer period is
    // kept.
    if (PollTimer.interval() < 30000)
        PollTimer.setInterval(2400);
    send("POLL: " + hostFields());
}

void LightPanel::readDatagrams()
{
    while (m_socket->hasPendingDatagrams()) {
        // Each read takes at most 8192 bytes of the datagram.
        const QNetworkDatagram d = m_socket->receiveDatagram(8192);
        // Only the server speaks to a panel: anything else could pose as a bus report or an
        // objection.
        if (m_server.isNull() || !d.senderAddress().isEqual(m_server, QHostAddress::TolerantConversion) ||
            d.senderPort() != ServerPort)
            continue;
        receive(d.data());
    }
}

void LightPanel::receive(const QByteArray &text)
{
    const int area = m_settings.AreaToControl;
    // Another panel's question for this area gets an objection unless this panel is asking too.
    // The text must contain the keyword and begin with the prefix, and the number after the prefix
    // must equal the area.
    if (text.contains("CANIPOWERSAVE") && areaAfter(text, PanelEchoTexts::Question) == area &&
        !AskedToPowerSave)
        send(echo(PanelEchoTexts::objection(area)));
    // The flag is read once the objection window of CheckResponsefromotherBeamtilesTimer_Timer
    // ends, and after the two-second wait of sessionEnding().
    if (text.contains("DONOTPOWERSAVE") && areaAfter(text, PanelEchoTexts::Objection) == area)
        PowerSaveObjected = true;
    const std::optional<PanelPacket::Report> report = PanelPacket::reportFromRelay(text);
    // A report for area 0 is taken as one for this area too.
    if (!report || (report->area != area && report->area != 0))
        return;
    // A report without a preset stores 0, which unlights every button.
    CurrentAreaPreset = report->preset;
    emit presetShown(CurrentAreaPreset);
}

void LightPanel::sendPowerSaveQuestion()
{
    send(echo(PanelEchoTexts::question(m_settings.AreaToControl)));
}

void LightPanel::CheckforScreenSaverTimer_Timer()
{
    // With no query installed, the saver never counts as running.
    const bool running = m_screenSaverRunning && m_screenSaverRunning();
    if (running) {
        // Preset 0 would send no packet, so the saver dims to preset 3 instead.
        if (m_settings.PowerSavePreset == 0)
            m_settings.PowerSavePreset = 3;
        // Acts once per run of the saver, because ScreenSaverSeen stays true until the saver
        // stops, even when nothing was asked.
        if (!ScreenSaverSeen) {
            ScreenSaverSeen = true;
            const int current = CurrentAreaPreset;
            // A preset outside 0..255 is never ignored, which keeps the index within range.
            const bool ignored =
                current >= 0 && current < 256 && m_settings.IgnorePowerSaveInPreset[std::size_t(current)];
            if (m_powerSaveChecked && m_settings.FollowScreenSaver && !ignored) {
                AskedToPowerSave = true;
                PowerSaveObjected = false;
                PresetBeforePowerSave = current;
                sendPowerSaveQuestion();
                CheckResponsefromotherBeamtilesTimer.start();
            }
        }
        return;
    }
    // With the saver off, this panel is no longer asking, so it objects to other panels' questions
    // again.
    AskedToPowerSave = false;
    if (ScreenSaverSeen) {
        ScreenSaverSeen = false;
        // Only the panel that dimmed the area puts it back: after an objection the area was left
        // as it was, and a recall would undo what the user present did meanwhile.
        if (m_dimmedByMe)
            GoAreaPreset(m_settings.AreaToControl, PresetBeforePowerSave,
                         QString::number(m_settings.PowerSaveFadeInTime));
        // Cleared after every saver run, so only a run that dimmed triggers the recall.
        m_dimmedByMe = false;
    }
}

void LightPanel::CheckResponsefromotherBeamtilesTimer_Timer()
{
    CheckResponsefromotherBeamtilesTimer.stop();
    // After an objection the lights stay as they are, and ScreenSaverSeen is still true from the
    // tick that asked.
    if (PowerSaveObjected) {
        emit logLine(QStringLiteral("Another panel of area %1 objected: the area stays as it is")
                         .arg(m_settings.AreaToControl));
        return;
    }
    GoAreaPreset(m_settings.AreaToControl, m_settings.PowerSavePreset,
                 QString::number(m_settings.PowerSaveFadeOutTime));
    // Marks this panel as the one that restores PresetBeforePowerSave when the saver stops.
    m_dimmedByMe = true;
    ScreenSaverSeen = true;
}

void LightPanel::PowerSaveCheck_Click(bool ticked)
{
    m_powerSaveChecked = ticked;
    // Ticking or unticking the box starts the suspension count again from zero.
    SuspendMinutes = 0;
    if (ticked) {
        PowerSaveTimoutTimer.stop();
        return;
    }
    // While the box is unticked, the minute timer counts up to PowerSaveSuspend and then ticks the
    // box again.
    if (!PowerSaveTimoutTimer.isActive())
        PowerSaveTimoutTimer.start();
    emit suspendNoticeRequested(m_settings.PowerSaveSuspend);
}

void LightPanel::PowerSaveTimoutTimer_Timer()
{
    ++SuspendMinutes;
    // With PowerSaveSuspend 30, the box is ticked again on the 30th minute; with 0, it is ticked
    // on the first minute.
    if (SuspendMinutes >= m_settings.PowerSaveSuspend) {
        // PowerSaveCheck_Click(true) stops the timer and zeroes the count; the signal then tells
        // the window to tick its box.
        PowerSaveCheck_Click(true);
        emit powerSaveCheckChanged(true);
        SuspendMinutes = 0;
        PowerSaveTimoutTimer.stop();
    }
}

void LightPanel::CleanUpTimer_Timer()
{
    // check() runs first on every tick, so the time of its last check stays current even when the
    // clean-up preset is 0 or above 96 and nothing is recalled.
    if (m_cleanUp.check(Clock::now()) && m_settings.CleanUpPreset > 0 && m_settings.CleanUpPreset < 97) {
        emit logLine(QStringLiteral("Clean-up: preset %1").arg(m_settings.CleanUpPreset));
        GoAreaPreset(m_settings.AreaToControl, m_settings.CleanUpPreset,
                     QString::number(m_settings.CleanUpFadeTime));
    }
}

void LightPanel::ShutdownTimer_Timer()
{
    // A blank shutdown time stops this timer for good on its first tick.
    if (m_settings.ShutdownTimeBlank) {
        ShutdownTimer.stop();
        return;
    }
    // The panel only says when; the window gives the warning itself.
    if (m_shutdown.check(Clock::now()))
        emit shutdownWarningRequested(m_settings.ShutdownWarninginSeconds);
}

void LightPanel::sessionEnding()
{
    emit logLine(QStringLiteral("Ending: asking the other panels of area %1").arg(m_settings.AreaToControl));
    // While AskedToPowerSave is true, receive() objects to no question, this panel's own included,
    // during the wait.
    AskedToPowerSave = true;
    PowerSaveObjected = false;
    m_sessionEndAbandoned = false;
    sendPowerSaveQuestion();
    // Two seconds for the other panels' objections, which arrive meanwhile.
    QEventLoop wait;
    m_sessionEndWait = &wait;
    QTimer::singleShot(2000, &wait, &QEventLoop::quit);
    // exec() runs a nested loop, so datagrams and timers are handled during the wait, and
    // abandonSessionEnding() can end it early.
    wait.exec();
    m_sessionEndWait = nullptr;
    // When abandoned, nothing is recalled, but datagrams already written are still flushed.
    if (m_sessionEndAbandoned) {
        m_socket->flush();
        return;
    }
    if (!PowerSaveObjected) {
        GoAreaPreset(m_settings.AreaToControl, m_settings.WindowsisClosingPreset,
                     QString::number(m_settings.WindowsisClosingFadeTime));
        // While the saver runs, this keeps a screen-saver tick from asking to power-save.
        ScreenSaverSeen = true;
    }
    m_socket->flush();
}

void LightPanel::abandonSessionEnding()
{
    m_sessionEndAbandoned = true;
    // Outside the wait, only the flag is set, and the next sessionEnding() clears it.
    if (m_sessionEndWait)
        m_sessionEndWait->quit();
}

void LightPanel::closeProgram()
{
    m_socket->close();
}
