#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

// The server's one datagram socket: bound to the server port of its role on the local address,
// it reports every arriving datagram with its source address and sends everything to the client
// port of the role. Datagrams are bytes end to end (any value 0-255, NUL included).
class UdpEndpoint : public QObject
{
    Q_OBJECT

public:
    struct BindOutcome
    {
        bool bound = false;
        // The port is below 1024 and the program may not bind it (no root, no CAP_NET_BIND_SERVICE).
        bool privileged = false;
        QString error;
    };

    static constexpr int ReceiveBufferSize = 4 * 1024 * 1024; // bytes asked of the kernel

    explicit UdpEndpoint(QObject *parent = nullptr);

    BindOutcome bind(const QHostAddress &localAddress, quint16 serverPort, quint16 clientPort);
    void close();
    bool isBound() const;

    // The address the socket is bound to (or was to be bound to): the "server IP" of the replies.
    QString serverIp() const { return m_localAddress.toString(); }
    QHostAddress localAddress() const { return m_localAddress; }
    quint16 serverPort() const { return m_serverPort; }
    quint16 clientPort() const { return m_clientPort; }

    void setBroadcastAddress(const QHostAddress &address) { m_broadcast = address; }
    QHostAddress broadcastAddress() const { return m_broadcast; }

    // Sends to the client port at address; false (with errorString()) when the send failed.
    bool send(const QByteArray &datagram, const QHostAddress &address);
    bool sendBroadcast(const QByteArray &datagram) { return send(datagram, m_broadcast); }
    // Sends one datagram to the client port at each address, in order, handing the kernel many
    // at a time (a relay goes to every client: one system call each would cost more than all the
    // rest of the relay). Returns the positions of the sends that failed, each with why.
    struct Failure
    {
        qsizetype index;
        QString error;
    };
    QList<Failure> sendToEach(const QByteArray &datagram, const QList<QHostAddress> &addresses);
    QString errorString() const;
    // The socket's receive buffer as the kernel granted it (0 when not bound).
    int receiveBufferSize() const;

signals:
    void datagramArrived(const QByteArray &datagram, const QHostAddress &sender);

private:
    void readPending();
    void enlargeReceiveBuffer();

    QUdpSocket *m_socket;
    QHostAddress m_localAddress;
    QHostAddress m_broadcast{QHostAddress::Broadcast};
    quint16 m_serverPort = 0;
    quint16 m_clientPort = 0;
};
