#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

// The clients the server relays to, in order of first contact: each address once, with the host
// name it gave and an alive count that every datagram sets to 1 and every 3 s tick lowers by 1.
// A client is dropped at the second tick after its last datagram.
class ClientList : public QObject
{
    Q_OBJECT

public:
    struct Client
    {
        QString address;
        QHostAddress host; // the same address, ready for sending
        QString name;
        int alive = 1;
    };

    explicit ClientList(QObject *parent = nullptr);

    // A datagram from address: its entry's alive count becomes 1. False when it is not listed.
    bool touch(const QString &address);
    // Appends a new client; false (nothing added) when the list already holds limit() clients.
    bool add(const QString &address, const QString &name);
    // One tick of RemoveClientsTimer: counts down and drops the silent.
    void age();

    const QList<Client> &clients() const { return m_clients; }
    int size() const { return int(m_clients.size()); }
    bool isEmpty() const { return m_clients.isEmpty(); }

    void setLimit(int limit) { m_limit = limit; }
    int limit() const { return m_limit; }

    // "3 users logged on"
    QString usersText() const;

signals:
    void changed();

private:
    QList<Client> m_clients;
    int m_limit = 1000;
};
