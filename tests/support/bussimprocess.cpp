/*
 * Starts vantorel-bussim as a child that dies with the test, logging into a temporary folder, and
 * reads its first output line as the pseudo-terminal path. Control commands are written one line
 * at a time to its standard input, and each answer is the next output line, taken by takeLine,
 * which keeps any partial output in m_output between calls. stop, endInput and terminate step from
 * quit to closed input to SIGTERM to SIGKILL; the destructor calls stop.
 */
#include "bussimprocess.h"

#include "childprocess.h"

#include "velonpacket.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

namespace {
constexpr int StartMs = 10000;
constexpr int ExitMs = 5000;
} // namespace

BusSimProcess::BusSimProcess(const QStringList &arguments)
{
    // --log comes first so the log always lands in m_dir, where logText reads it.
    QStringList args{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("bussim.log"))};
    args += arguments;
    // Set before start, since the modifier runs in the child before the program is loaded.
    ChildProcess::dieWithParent(m_process);
    m_process.start(programPath(), args);
    if (!m_process.waitForStarted(StartMs)) {
        m_error = QStringLiteral("%1 did not start: %2").arg(programPath(), m_process.errorString());
        return;
    }
    m_devicePath = takeLine(StartMs);
    // Only an absolute path is accepted; an empty line (time-out) or any other text is reported
    // with standard error, and the cleared path makes isRunning false.
    if (m_devicePath.isEmpty() || !m_devicePath.startsWith(QLatin1Char('/'))) {
        m_error = QStringLiteral("no device path from %1: %2 %3")
                      .arg(programPath(), m_devicePath, QString::fromUtf8(m_process.readAllStandardError()));
        m_devicePath.clear();
    }
}

BusSimProcess::~BusSimProcess()
{
    stop();
}

QString BusSimProcess::programPath()
{
    const QString dir = qEnvironmentVariableIsEmpty("VANTOREL_BIN_DIR")
                            ? QCoreApplication::applicationDirPath()
                            : qEnvironmentVariable("VANTOREL_BIN_DIR");
    return dir + QStringLiteral("/vantorel-bussim");
}

QString BusSimProcess::takeLine(int timeoutMs)
{
    (void)QTest::qWaitFor(
        [this] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains('\n') || m_process.state() != QProcess::Running;
        },
        timeoutMs);
    // Picks up bytes written after the last poll, such as those just before the process ended.
    m_output += m_process.readAllStandardOutput();
    const qsizetype end = m_output.indexOf('\n');
    if (end < 0)
        return QString();
    const QString line = QString::fromUtf8(m_output.left(end));
    // Drops the line and its newline; for "OK a\nOK b" it returns "OK a" and keeps "OK b" for the
    // next call.
    m_output.remove(0, end + 1);
    return line;
}

QString BusSimProcess::command(const QString &line, int timeoutMs)
{
    // Nothing is written to a stopped process; the empty answer reads the same as a time-out.
    if (m_process.state() != QProcess::Running)
        return QString();
    m_process.write(line.toUtf8() + '\n');
    return takeLine(timeoutMs);
}

bool BusSimProcess::inject(const QByteArray &packet)
{
    // Any answer but one starting with "OK", including none, counts as refused.
    return command(QStringLiteral("inject ") + VelonPacket::trimmedText(packet))
        .startsWith(QLatin1String("OK"));
}

QString BusSimProcess::logText() const
{
    QFile file(m_dir.filePath(QStringLiteral("bussim.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int BusSimProcess::exitCode() const
{
    // A crash or a killing signal yields -1 instead of QProcess's exit code.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int BusSimProcess::stop()
{
    // An ended simulator is not written to; its recorded exit code is returned.
    if (m_process.state() == QProcess::NotRunning)
        return exitCode();
    m_process.write("quit\n");
    return endInput();
}

int BusSimProcess::endInput()
{
    // End of input lets the simulator stop by itself; after 5 s without an exit it gets SIGTERM.
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(ExitMs))
        return exitCode();
    return terminate();
}

int BusSimProcess::terminate()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate(); // SIGTERM to the simulator's own pid
        // When SIGTERM is not obeyed within 5 s, SIGKILL follows and the result is -1.
        if (!m_process.waitForFinished(ExitMs)) {
            m_process.kill();
            m_process.waitForFinished(ExitMs);
            return -1;
        }
    }
    return exitCode();
}
