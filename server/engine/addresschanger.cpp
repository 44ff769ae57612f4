/*
 * Validates a remote address change, runs the network command after m_delay milliseconds and then
 * the restart command, writing a monitor row at each step. ChangeServerAddress checks address,
 * mask, gateway and connection in that order and turns the mask into a prefix length for apply.
 * apply starts the one QProcess kept in m_process; its end, good or bad, leads to restart, and
 * m_process stays set, refusing later requests, until a restart fails to start.
 */
#include "addresschanger.h"

#include "clock.h"
#include "monitorlog.h"

#include <QHostAddress>
#include <QProcess>
#include <QTimer>
#include <bit>

namespace {
QString fieldAfter(const QByteArray &text, const QByteArray &key)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    // Each field is the up to FieldWidth (30) bytes right after its key, trimmed; a missing key
    // gives an empty string, so a request without MASTERIPCHANGE fails the IPv4 check and is
    // refused.
    return QString::fromLatin1(text.mid(at + key.size(), AddressChanger::FieldWidth)).trimmed();
}

bool isIPv4(const QString &text)
{
    QHostAddress a;
    return a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol;
}
} // namespace

AddressChanger::AddressChanger(MonitorLog *monitor, QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
{
}

AddressChanger::Request AddressChanger::parse(const QByteArray &echoValue)
{
    const QByteArray text = echoValue.trimmed();
    return Request{fieldAfter(text, "MASTERIPCHANGE:"), fieldAfter(text, "MASTERSUBNETMASK:"),
                   fieldAfter(text, "MASTERGATEWAY:")};
}

int AddressChanger::prefixLength(const QString &mask)
{
    if (!isIPv4(mask))
        return -1;
    const quint32 bits = QHostAddress(mask).toIPv4Address();
    const quint32 inverted = ~bits;
    // A mask is ones followed by zeros: its complement plus one is a power of two.
    if ((inverted & (inverted + 1)) != 0)
        return -1;
    return std::popcount(bits);
}

void AddressChanger::configure(const QString &connection, const QString &networkCommand,
                               const QString &restartCommand)
{
    m_connection = connection;
    m_networkCommand = networkCommand;
    m_restartCommand = restartCommand;
}

void AddressChanger::refuse(const QString &why)
{
    m_monitor->add(MonitorLog::TypeError, QString(), Clock::now(), QStringLiteral("Address change refused: ") + why);
}

void AddressChanger::ChangeServerAddress(const QString &ip, const QString &mask, const QString &gateway)
{
    if (!isIPv4(ip))
        return refuse(QStringLiteral("\"%1\" is no IPv4 address").arg(ip));
    const QString usedMask = mask.isEmpty() ? QStringLiteral("255.255.255.0") : mask;
    const int prefix = prefixLength(usedMask);
    if (prefix < 0)
        return refuse(QStringLiteral("\"%1\" is no subnet mask").arg(usedMask));
    if (!gateway.isEmpty() && !isIPv4(gateway))
        return refuse(QStringLiteral("\"%1\" is no gateway address").arg(gateway));
    if (m_connection.isEmpty())
        return refuse(QStringLiteral("no network connection is named in the settings"));
    if (m_process)
        return refuse(QStringLiteral("a change is already under way"));
    m_monitor->add(MonitorLog::TypeSystem, QString(), Clock::now(),
                   QStringLiteral("Address change to %1/%2 requested").arg(ip).arg(prefix));
    // The lambda holds its own copies of the values, and tying the timer to this object drops the
    // call if the changer is destroyed first.
    QTimer::singleShot(m_delay, this, [this, ip, prefix, gateway] { apply(ip, prefix, gateway); });
}

void AddressChanger::apply(const QString &ip, int prefix, const QString &gateway)
{
    QStringList args = QProcess::splitCommand(m_networkCommand);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    args << QStringLiteral("connection") << QStringLiteral("modify") << m_connection << QStringLiteral("ipv4.method")
         << QStringLiteral("manual") << QStringLiteral("ipv4.addresses") << ip + QLatin1Char('/') + QString::number(prefix);
    if (!gateway.isEmpty())
        args << QStringLiteral("ipv4.gateway") << gateway;

    m_process = new QProcess(this);
    // Merged channels let the failure row quote the error output too, cut to 200 characters.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && code == 0;
        m_monitor->add(ok ? MonitorLog::TypeSystem : MonitorLog::TypeError, QString(), Clock::now(),
                       ok ? QStringLiteral("Network connection %1 changed").arg(m_connection)
                          : QStringLiteral("Network change failed (exit %1): %2")
                                .arg(code)
                                .arg(QString::fromLocal8Bit(m_process->readAll()).simplified().left(200)));
        restart();
    });
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
        // A crash is followed by finished, which already restarts; a program that failed to start
        // emits no finished, so this is its only way to restart.
        if (error != QProcess::FailedToStart)
            return;
        m_monitor->add(MonitorLog::TypeError, QString(), Clock::now(),
                       QStringLiteral("Network change failed: %1 could not be started").arg(program));
        restart();
    });
    m_process->start(program, args);
}

void AddressChanger::restart()
{
    // The restart follows whatever the network change answered, as a remote change must not
    // leave the PC half configured until someone walks to it.
    QStringList args = QProcess::splitCommand(m_restartCommand);
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    // An empty restart command counts as not started.
    const bool started = !program.isEmpty() && QProcess::startDetached(program, args);
    m_monitor->add(started ? MonitorLog::TypeSystem : MonitorLog::TypeError, QString(), Clock::now(),
                   started ? QStringLiteral("Restart started: ") + m_restartCommand
                           : QStringLiteral("Restart command could not be started: ") + m_restartCommand);
    if (started) {
        emit restartStarted();
        return;
    }
    // Nothing restarts the PC: the server keeps serving and a later request may try again.
    m_process->deleteLater();
    m_process = nullptr;
}
