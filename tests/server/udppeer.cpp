/*
 * Implements a loopback UDP test peer. The constructor binds one socket exclusively to the given
 * address and port. On every readyRead the peer appends each datagram's payload to m_received. The
 * wait methods poll with QTest::qWaitFor, which spins the event loop, so datagrams arriving during
 * the wait are seen. take hands over the held list and empties it.
 */
#include "udppeer.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

UdpPeer::UdpPeer(const QString &address, quint16 port, QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
    , m_address(address)
{
    // A failed bind is not reported here, and callers check isBound.
    m_socket->bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress);
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpPeer::drain);
}

bool UdpPeer::isBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

void UdpPeer::send(const QByteArray &datagram, const QString &server, quint16 port)
{
    m_socket->writeDatagram(datagram, QHostAddress(server), port);
}

void UdpPeer::drain()
{
    // This loops until the socket is empty, because one readyRead can stand for several queued
    // datagrams.
    while (m_socket->hasPendingDatagrams())
        m_received.append(m_socket->receiveDatagram().data());
}

bool UdpPeer::waitForCount(int count, int timeout)
{
    drain();
    return QTest::qWaitFor(
        [&] {
            drain();
            return m_received.size() >= count;
        },
        timeout);
}

bool UdpPeer::waitForPrefix(const QByteArray &prefix, int timeout)
{
    auto found = [&] {
        drain();
        // Every held datagram is searched, so a match received before the call counts at once.
        for (const QByteArray &d : m_received) {
            if (d.startsWith(prefix))
                return true;
        }
        return false;
    };
    return QTest::qWaitFor(found, timeout);
}

QList<QByteArray> UdpPeer::take()
{
    drain();
    // The held list is returned and left empty, so later waits see only newer datagrams.
    return std::exchange(m_received, {});
}
