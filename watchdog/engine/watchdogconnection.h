#pragma once

#include "watchdogmessage.h"

#include <QObject>
#include <QPointer>

class QLocalSocket;
class WatchDogClass;
class WatchDogProgram;

// One host's connection: it creates the host's watchdog object at the host's first message,
// carries out each method the host sends and answers it. Release is the host's orderly end of its object; a
// connection that closes without it leaves the object watching, because a host that died says nothing.
class WatchDogConnection : public QObject
{
    Q_OBJECT

public:
    WatchDogConnection(QLocalSocket *socket, WatchDogProgram *program, QObject *parent = nullptr);
    ~WatchDogConnection() override;

    WatchDogClass *object() const { return m_object; }
    // Hands the object over (to be kept watching after its host has gone).
    WatchDogClass *takeObject();

signals:
    void created();
    // The host released its object.
    void released();
    // The connection closed without a release.
    void dropped();
    void logLine(const QString &text);

private:
    void readMessages();
    void handle(const WatchDogMessage &message);
    void reply(const WatchDogMessage &message);

    QLocalSocket *m_socket;
    WatchDogProgram *m_program;
    QPointer<WatchDogClass> m_object;
    QByteArray m_buffer;
    bool m_firstPulse = true;
    bool m_finished = false;
};
