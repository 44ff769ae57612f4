/*
 * Starts a dbus-daemon in the foreground and takes the bus address from the first line it prints.
 * On failure the reason goes to m_error, and isRunning() stays false.
 */
#include "privatesessionbus.h"

PrivateSessionBus::PrivateSessionBus()
{
    m_process.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
    if (!m_process.waitForStarted(5000)) {
        m_error =
            QStringLiteral("dbus-daemon cannot start (package dbus-daemon): ") + m_process.errorString();
        return;
    }
    // --print-address=1 writes the address to standard output. Each wait lasts up to 5 s, and the
    // loop ends on the first complete line or when output stops coming.
    while (m_address.isEmpty() && m_process.waitForReadyRead(5000)) {
        if (m_process.canReadLine())
            m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon gave no address: ") +
                  QString::fromUtf8(m_process.readAllStandardError());
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, with 3 s to end, then SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}
