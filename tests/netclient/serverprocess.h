#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real vantorelserver program for one test: offscreen, with a settings store of its own in a
// temporary folder, its bus on the given serial device (the bus simulator's pseudo-terminal) and
// its socket on a loopback address. Stopped by its process id when the test is done with it.
class ServerProcess
{
public:
    struct Options
    {
        QString devicePath;
        QString localIp;
        QString broadcastAddress; // where its area statuses go: the client's own address
        bool primary = true;
    };

    explicit ServerProcess(const Options &options);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Writes the settings and starts the program; false (see errorText) when it did not start.
    bool start();
    // SIGTERM, as the system's shutdown would stop it, and waits for its end with the test's
    // events running (the server goes on answering through its exit pulse).
    bool stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QString errorText() const { return m_error; }

    // Whether this machine lets a test bind the servers' ports below 1024 at address.
    static bool mayBindServerPorts(const QString &address);

private:
    Options m_options;
    QTemporaryDir m_config;
    QProcess m_process;
    QString m_error;
};
