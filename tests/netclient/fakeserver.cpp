/*
 * Plays a network server over UDP for the client tests: it binds one socket to the given address
 * at the port of its role, records each datagram with its sender, and answers each at the matching
 * client port, 1001 for the primary role and 1003 otherwise.
 */
#include "fakeserver.h"

#include <QNetworkDatagram>

FakeServer::FakeServer(const QString &address, bool primary, const QByteArray &versionReply, QObject *parent)
    : QObject(parent), m_clientPort(primary ? 1001 : 1003), m_versionReply(versionReply)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &FakeServer::answer);
    m_socket.bind(QHostAddress(address), primary ? 1000 : 1002);
}

int FakeServer::heard(const QString &sender, const QByteArray &prefix) const
{
    int count = 0;
    for (const auto &[from, datagram] : m_heard)
        count += from == sender && datagram.startsWith(prefix) ? 1 : 0;
    return count;
}

void FakeServer::tell(const QString &client, const QByteArray &datagram)
{
    m_socket.writeDatagram(datagram, QHostAddress(client), m_clientPort);
}

void FakeServer::answer()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        m_heard.append({d.senderAddress().toString(), d.data()});
        // Any datagram containing the version request anywhere gets the configured version reply;
        // all others get "OK   :" followed by the socket's own address.
        const QByteArray reply = d.data().contains("REQUESTVANTOSERVERVERSION")
                                     ? m_versionReply
                                     : "OK   :" + m_socket.localAddress().toString().toLatin1();
        m_socket.writeDatagram(reply, d.senderAddress(), m_clientPort);
    }
}
