/*
 * Accepts local-socket connections, gives each its own WatchDogConnection, and counts the objects
 * that still watch: those of live connections plus orphans taken from dropped ones, which the
 * server deletes on destruction. Released and dropped connections leave the list and are deleted
 * later. After a release, or after a stopped orphan is discarded, the program ends once the count
 * reaches zero. An idle timer started by listen ends the program if no object exists when it
 * fires.
 */
#include "watchdogserver.h"

#include "watchdogclass.h"
#include "watchdogconnection.h"
#include "watchdogprogram.h"

#include <QLocalServer>
#include <QLocalSocket>

WatchDogServer::WatchDogServer(WatchDogProgram *program, QObject *parent)
    : QObject(parent), m_program(program), m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WatchDogServer::acceptConnections);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(DefaultIdleLimitMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        // The count is taken when the timer fires, so any object, orphans included, keeps the
        // program running; the timer is single-shot and only listen starts it.
        if (objectCount() == 0)
            m_program->end(QStringLiteral("no host created an object"));
    });
}

WatchDogServer::~WatchDogServer()
{
    qDeleteAll(m_orphans);
}

bool WatchDogServer::listen(const QString &name, QString *error)
{
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        // Only a server that accepts within 500 ms counts as running; a leftover socket file does
        // not connect and falls through to its removal.
        if (probe.waitForConnected(500)) {
            // Sent nothing, so the running watchdog created no object for this look.
            probe.disconnectFromServer();
            if (error)
                *error = QStringLiteral("Another watchdog is running on ") + name;
            return false;
        }
    }
    // Removes a leftover socket file so that listen does not fail on it.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        if (error)
            *error =
                QStringLiteral("The watchdog can not listen on %1: %2").arg(name, m_server->errorString());
        return false;
    }
    m_idleTimer.start();
    return true;
}

int WatchDogServer::objectCount() const
{
    int count = int(m_orphans.size());
    for (const WatchDogConnection *connection : m_connections)
        count += connection->object() ? 1 : 0;
    return count;
}

void WatchDogServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The number rises with each connection and is never reused, so each host's log lines can
        // be told apart.
        const QString host = QStringLiteral("Host %1: ").arg(m_nextNumber++);
        auto *connection = new WatchDogConnection(socket, m_program, this);
        m_connections.append(connection);
        connect(connection, &WatchDogConnection::created, this,
                [this, host] { log(host + QStringLiteral("created")); });
        connect(connection, &WatchDogConnection::logLine, this,
                [this, host](const QString &t) { log(host + t); });
        connect(connection, &WatchDogConnection::released, this, [this, connection, host] {
            log(host + QStringLiteral("released"));
            m_connections.removeOne(connection);
            // deleteLater rather than delete, as this runs inside the connection's own signal.
            connection->deleteLater();
            endWhenNoObjectIsLeft();
        });
        connect(connection, &WatchDogConnection::dropped, this, [this, connection, host] {
            m_connections.removeOne(connection);
            connection->deleteLater();
            // Deletion waits for the event loop, so the object can still be taken; takeObject
            // unparents it, and the connection's deletion then leaves it alive.
            WatchDogClass *object = connection->takeObject();
            if (!object)
                return;
            // With its timer stopped (TimeOut 0) and no countdown running, the object can never
            // expire, and with its host gone nothing could release it: the watchdog would run
            // for ever.
            if (object->period() == 0 && !m_program->countdown().running()) {
                log(host + QStringLiteral("the host has gone with its timer stopped (TimeOut 0); "
                                          "released as if it had said Release"));
                delete object;
                endWhenNoObjectIsLeft();
                return;
            }
            log(host + QStringLiteral("the host has gone without releasing its object; it goes on watching"));
            m_orphans.append(object);
        });
    }
}

void WatchDogServer::endWhenNoObjectIsLeft()
{
    if (objectCount() == 0)
        m_program->end(QStringLiteral("every object released"));
}

void WatchDogServer::log(const QString &text)
{
    emit m_program->logLine(text);
}
