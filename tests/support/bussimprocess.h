#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The bus simulator (vantorel-bussim) started for one test and stopped after it. The program is
// found in $VANTOREL_BIN_DIR (set by the test build), else beside the test program. Its log goes
// to a temporary file that logText() reads.
//
//     BusSimProcess bus;
//     QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
//     QSerialPort port(bus.devicePath());
class BusSimProcess
{
public:
    // Extra arguments such as {"--config", file} or {"--link", path}.
    explicit BusSimProcess(const QStringList &arguments = {});
    ~BusSimProcess();
    BusSimProcess(const BusSimProcess &) = delete;
    BusSimProcess &operator=(const BusSimProcess &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running && !m_devicePath.isEmpty(); }
    // The pseudo-terminal to open as the serial port.
    QString devicePath() const { return m_devicePath; }
    // Why it did not start, with what it wrote to standard error.
    QString errorText() const { return m_error; }
    qint64 processId() const { return m_process.processId(); }

    // Sends one control command and returns its answer line ("OK ..." or "ERR ..."); empty when
    // no answer came in time. The test's event loop runs meanwhile.
    QString command(const QString &line, int timeoutMs = 5000);
    // Puts a packet on the bus as a wall panel would; true when the simulator took it.
    bool inject(const QByteArray &packet);
    QString logText() const;

    // Ends the simulator (quit, then SIGTERM, then SIGKILL to its own process id) and returns its
    // exit code, -1 when it did not exit by itself.
    int stop();
    // SIGTERM to the simulator's process id, as a service manager would stop it.
    int terminate();
    // Closes the simulator's standard input and waits for it to end.
    int endInput();

    static QString programPath();

private:
    QString takeLine(int timeoutMs);
    int exitCode() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    QString m_devicePath;
    QString m_error;
};
