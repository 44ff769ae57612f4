#pragma once

#include "watchdogmessage.h"

#include <QLocalSocket>
#include <QString>
#include <QStringList>

// Test side of the watchdog program. restartRecorder writes a script that only notes its
// arguments in a file and makes it the watchdog's restart command in the test's settings store:
// every test that may start a watchdog calls it first. A WatchDogPeer is a host on the
// watchdog's socket that keeps the answers; its closeWatchdog ends a watchdog that a test let
// run (one the client started, or one left counting).
class WatchDogPeer
{
public:
    // The file the recorder writes one line to per restart.
    static QString restartRecorder(const QString &folder);
    // The lines the recorder wrote.
    static QStringList recorded(const QString &recordFile);

    explicit WatchDogPeer(const QString &serverName = WatchDogMessage::serverName());
    bool connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    bool connect(int timeoutMs);
    void send(const WatchDogMessage &message);
    // An answer line as text: "OK TimeOut", "ERR TimeOut why".
    static QString text(const QByteArray &line);
    // Waits for the next answer; empty when none came.
    QString nextAnswer(int timeoutMs = 5000);
    // CloseMe through a connection of its own: the watchdog ends without a restart.
    static bool closeWatchdog(const QString &serverName = WatchDogMessage::serverName());

private:
    QString m_serverName;
    QLocalSocket m_socket;
};
