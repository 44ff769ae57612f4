/*
 * Runs the vantorelserver program as a child process for a test. start() writes a settings file
 * into a temporary folder, points the child's XDG_CONFIG_HOME at that folder and launches it
 * offscreen. stop() sends a terminate request and waits while the test's events run, killing the
 * child only if it outlives StopMs. The destructor calls stop(), so a test that ends early does
 * not leave the server behind.
 */
#include "serverprocess.h"

#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

namespace {
constexpr int StartMs = 5000;
// The server sends its exit pulse on the RTS line (about 2.6 s) before it ends.
constexpr int StopMs = 15000;
} // namespace

ServerProcess::ServerProcess(const Options &options) : m_options(options)
{
    // The child's standard error goes straight to the test's own, so the server's messages show in
    // the test log.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::mayBindServerPorts(const QString &address)
{
    QUdpSocket probe;
    // Port 1000 is below 1024. A failed bind that is not an access error, such as a port already
    // in use, still counts as allowed; only a permission refusal returns false.
    return probe.bind(QHostAddress(address), 1000) || probe.error() != QAbstractSocket::SocketAccessError;
}

bool ServerProcess::start()
{
    // The temporary folder must exist and hold a Vantorel subfolder before the settings file can
    // be opened inside it.
    if (!m_config.isValid() || !QDir(m_config.path()).mkpath(QStringLiteral("Vantorel"))) {
        m_error = QStringLiteral("no temporary settings folder");
        return false;
    }
    QFile settings(m_config.filePath(QStringLiteral("Vantorel/VantorelServer.conf")));
    if (!settings.open(QIODevice::WriteOnly)) {
        m_error = settings.errorString();
        return false;
    }
    // The four arguments fill %1 to %4 in order: the serial device, the local IP, the broadcast
    // address, and True or False for primary.
    settings.write(QStringLiteral("[Comms]\nBaud=9600\nParity=none\nDatabits=8\nStopBits=1\nComPort=%1\n"
                                  "LocalIP=%2\nBroadcastAddress=%3\n[ServerType]\nPrimary=%4\n")
                       .arg(m_options.devicePath, m_options.localIp, m_options.broadcastAddress,
                            m_options.primary ? QStringLiteral("True") : QStringLiteral("False"))
                       .toUtf8());
    settings.close();

    const QString program = qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorelserver");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server looks for its settings under XDG_CONFIG_HOME, so it reads the file written above
    // rather than the user's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    ChildProcess::dieWithParent(m_process);
    m_process.start(program, {});
    if (!m_process.waitForStarted(StartMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
        return false;
    }
    return true;
}

bool ServerProcess::stop()
{
    // A server that was never started, or has already ended, counts as a clean stop.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    // The test's own event loop runs meanwhile: its client goes on polling.
    if (QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, StopMs))
        return true;
    // Reached only when the terminate request went unheeded for StopMs. False tells the caller
    // that the graceful stop failed, even though the kill then ends the process.
    m_process.kill();
    m_process.waitForFinished(StopMs);
    return false;
}
