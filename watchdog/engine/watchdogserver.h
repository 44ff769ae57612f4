#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class QLocalServer;
class WatchDogClass;
class WatchDogConnection;
class WatchDogProgram;

// The watchdog's local socket: each host that connects gets an object of its own. The program
// ends when every host has released its object, or when no host has come for a while after the
// start. An object whose host vanished without a release goes on watching until the restart,
// unless its timer is stopped (TimeOut 0): that one is released as its host can no longer do it.
class WatchDogServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIdleLimitMs = 60000;

    explicit WatchDogServer(WatchDogProgram *program, QObject *parent = nullptr);
    ~WatchDogServer() override;

    // Listens on name. Fails when another watchdog of this user answers there; a socket file that
    // nobody answers on (left by a crash) is replaced.
    bool listen(const QString &name, QString *error);
    void setIdleLimit(int ms) { m_idleTimer.setInterval(ms); }

    // Objects that still watch: those of connected hosts and those whose host vanished.
    int objectCount() const;

private:
    void acceptConnections();
    void endWhenNoObjectIsLeft();
    void log(const QString &text);

    WatchDogProgram *m_program;
    QLocalServer *m_server;
    QList<WatchDogConnection *> m_connections;
    QList<WatchDogClass *> m_orphans;
    QTimer m_idleTimer;
    int m_nextNumber = 1;
};
