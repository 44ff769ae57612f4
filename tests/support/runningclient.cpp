/*
 * Runs the client program as a child, with VANTOREL_HOME set to the site folder, the offscreen
 * platform, and standard output and error merged. terminate and terminateAny send SIGTERM and
 * judge how the client ended. number() peeks into the client's SQLite file through a short-lived,
 * read-only named connection.
 */
#include "runningclient.h"

#include "childprocess.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>

QString RunningClient::programPath()
{
    // With VANTOREL_BIN_DIR unset this is "/vantorel".
    return qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorel");
}

RunningClient::RunningClient(const QString &siteFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTOREL_HOME"), siteFolder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    ChildProcess::dieWithParent(m_process);
    m_process.start(programPath(), {});
    // Waits at most Qt's default of 30 s; a failed start shows as isRunning() false.
    m_process.waitForStarted();
}

RunningClient::~RunningClient()
{
    if (isRunning()) {
        m_process.kill(); // the client's own process id
        m_process.waitForFinished();
    }
}

bool RunningClient::terminate(int timeoutMs)
{
    // False without waiting when the client is not running or the signal cannot be sent.
    if (!isRunning() || ::kill(pid_t(m_process.processId()), SIGTERM) != 0)
        return false;
    if (!m_process.waitForFinished(timeoutMs))
        return false;
    // A client ended by a signal counts as CrashExit and gives false here, as does any exit code
    // other than 0.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool RunningClient::terminateAny(int timeoutMs)
{
    if (!isRunning() || ::kill(pid_t(m_process.processId()), SIGTERM) != 0)
        return false;
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit;
}

QByteArray RunningClient::output()
{
    // readAll only takes what has arrived so far, so each call adds to the kept output.
    m_output += m_process.readAll();
    return m_output;
}

int RunningClient::number(const QString &databaseFile, const QString &sql, const QVariantList &values)
{
    int result = -1;
    {
        // The handle lives in this inner block so that it is gone before removeDatabase, which Qt
        // needs to release the "peek" connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(databaseFile);
        // Read-only, and waits up to 1 s while the client holds a lock.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        // A missing file gives -1 rather than an empty database.
        if (QFileInfo::exists(databaseFile) && db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &value : values)
                q.addBindValue(value);
            // A statement that fails or finds no row leaves -1.
            if (q.exec() && q.next())
                result = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return result;
}
