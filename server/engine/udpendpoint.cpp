#include "udpendpoint.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

UdpEndpoint::UdpEndpoint(QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpEndpoint::readPending);
}

UdpEndpoint::BindOutcome UdpEndpoint::bind(const QHostAddress &localAddress, quint16 serverPort,
                                           quint16 clientPort)
{
    close();
    m_localAddress = localAddress;
    m_serverPort = serverPort;
    m_clientPort = clientPort;
    BindOutcome outcome;
    // Not shared: a second server on the same address and port must fail, not steal datagrams.
    outcome.bound = m_socket->bind(localAddress, serverPort, QAbstractSocket::DontShareAddress);
    if (!outcome.bound) {
        outcome.error = m_socket->errorString();
        outcome.privileged = serverPort < 1024 && m_socket->error() == QAbstractSocket::SocketAccessError;
    }
    return outcome;
}

void UdpEndpoint::close()
{
    m_socket->close();
}

bool UdpEndpoint::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

bool UdpEndpoint::send(const QByteArray &datagram, const QHostAddress &address)
{
    return m_socket->writeDatagram(datagram, address, m_clientPort) == datagram.size();
}

QString UdpEndpoint::errorString() const
{
    return m_socket->errorString();
}

void UdpEndpoint::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        // A failed read is dropped like an empty datagram.
        if (!d.isValid())
            continue;
        QHostAddress sender = d.senderAddress();
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        if (isV4)
            sender = QHostAddress(v4);
        emit datagramArrived(d.data(), sender);
    }
}
