#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVariantList>

// The real client program (from $VANTOREL_BIN_DIR) started on a site folder, offscreen, for an
// end-to-end test, and ended with SIGTERM as a service manager would end it.
class RunningClient
{
public:
    static QString programPath();

    explicit RunningClient(const QString &siteFolder);
    ~RunningClient();
    RunningClient(const RunningClient &) = delete;
    RunningClient &operator=(const RunningClient &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // SIGTERM, then waits for the end. True when the client ended by itself with exit code 0.
    bool terminate(int timeoutMs = 20000);
    // SIGTERM, then waits for the end, whatever the exit code. True when the client ended in time.
    bool terminateAny(int timeoutMs = 20000);
    int exitCode() const { return m_process.exitCode(); }
    // Everything the client wrote to standard output and error.
    QByteArray output();

    // One number from a database of the running client (COUNT(*) ...), read without keeping the
    // file open; -1 when the file or the query fails.
    static int number(const QString &databaseFile, const QString &sql, const QVariantList &values = {});

private:
    QProcess m_process;
    QByteArray m_output;
};
