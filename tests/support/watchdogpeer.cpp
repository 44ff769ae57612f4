/*
 * Test helpers for the watchdog's local socket. One pair of functions installs a shell script as
 * its restart command and reads back the arguments it was run with. A WatchDogPeer connects by
 * name with retries, sends encoded messages, and reads line answers rendered as text.
 */
#include "watchdogpeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

QString WatchDogPeer::restartRecorder(const QString &folder)
{
    const QString record = QDir(folder).filePath(QStringLiteral("restarts"));
    const QString script = QDir(folder).filePath(QStringLiteral("restart-recorder"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Each run of the script appends its arguments as one line to the record file.
    file.write("#!/bin/sh\necho \"$*\" >> '" + record.toUtf8() + "'\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("WatchDog"));
    // The watchdog is given the script with "reboot" as its argument. sync() writes the setting
    // out at once, so another process reading it sees it.
    store.setValue(QStringLiteral("WatchDog/RestartCommand"), script + QStringLiteral(" reboot"));
    store.sync();
    // The record file path; empty when the script could not be written.
    return record;
}

QStringList WatchDogPeer::recorded(const QString &recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // No file means no restart yet, which gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

WatchDogPeer::WatchDogPeer(const QString &serverName) : m_serverName(serverName) {}

bool WatchDogPeer::connect(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A do-while, so even a timeout of 0 makes one attempt. abort clears the previous failed
    // attempt before the next one.
    do {
        m_socket.abort();
        m_socket.connectToServer(m_serverName);
        if (m_socket.waitForConnected(100))
            return true;
        QTest::qWait(50); // the watchdog is still starting
    } while (!deadline.hasExpired());
    return false;
}

void WatchDogPeer::send(const WatchDogMessage &message)
{
    m_socket.write(message.encode());
    m_socket.flush();
}

QString WatchDogPeer::nextAnswer(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Waits for a whole line; gives an empty string if the deadline passes first.
    while (!m_socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return {};
    }
    return text(m_socket.readLine());
}

QString WatchDogPeer::text(const QByteArray &line)
{
    const std::optional<WatchDogMessage> answer = WatchDogMessage::decode(line.trimmed(), nullptr);
    if (!answer)
        return QString::fromUtf8(line.trimmed());
    // Trimmed so that an answer without an argument has no trailing space; a line that does not
    // decode is returned as it came, trimmed.
    return (WatchDogMessage::kindName(answer->kind()) + QLatin1Char(' ') + answer->argument()).trimmed();
}

bool WatchDogPeer::closeWatchdog(const QString &serverName)
{
    WatchDogPeer peer(serverName);
    if (!peer.connect(200))
        return false;
    peer.send(WatchDogMessage::Kind::CloseMe);
    // Succeeds only when the answer renders as "OK CloseMe" within 2 s.
    return peer.nextAnswer(2000) == QStringLiteral("OK CloseMe");
}
