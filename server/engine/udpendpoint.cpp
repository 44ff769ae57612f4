#include "udpendpoint.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

UdpEndpoint::UdpEndpoint(QObject *parent) : QObject(parent), m_socket(new QUdpSocket(this))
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
    if (outcome.bound)
        enlargeReceiveBuffer();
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

QList<UdpEndpoint::Failure> UdpEndpoint::sendToEach(const QByteArray &datagram, const QList<QHostAddress> &addresses)
{
    QList<Failure> failures;
    const int fd = int(m_socket->socketDescriptor());
    const bool allV4 = std::all_of(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    if (fd < 0 || !allV4) {
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            if (!send(datagram, addresses.at(i)))
                failures.append(Failure{i, errorString()});
        }
        return failures;
    }
    const qsizetype count = addresses.size();
    std::vector<sockaddr_in> to;
    std::vector<mmsghdr> messages;
    to.resize(size_t(count));
    messages.resize(size_t(count));
    iovec bytes{const_cast<char *>(datagram.constData()), size_t(datagram.size())};
    for (qsizetype i = 0; i < count; ++i) {
        sockaddr_in &a = to[size_t(i)];
        a = sockaddr_in{};
        a.sin_family = AF_INET;
        a.sin_port = htons(m_clientPort);
        a.sin_addr.s_addr = htonl(addresses.at(i).toIPv4Address());
        msghdr &h = messages[size_t(i)].msg_hdr;
        h = msghdr{};
        h.msg_name = &a;
        h.msg_namelen = sizeof a;
        h.msg_iov = &bytes;
        h.msg_iovlen = 1;
    }
    qsizetype done = 0;
    while (done < count) {
        const unsigned int batch = unsigned(std::min<qsizetype>(count - done, 1024));
        const int sent = ::sendmmsg(fd, messages.data() + done, batch, 0);
        if (sent > 0) {
            done += sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            // The first of the batch failed: it is told, and the rest go on.
            failures.append(Failure{done, QString::fromLocal8Bit(std::strerror(errno))});
            ++done;
        }
    }
    return failures;
}

QString UdpEndpoint::errorString() const
{
    return m_socket->errorString();
}

void UdpEndpoint::enlargeReceiveBuffer()
{
    // Room for a quarter of a second of a host sending 20,000 datagrams a second, so that the
    // kernel keeps the other senders' datagrams while the flood is read and dropped. Root may go
    // past the system's limit for sockets (net.core.rmem_max); anyone else gets what it allows.
    const int bytes = ReceiveBufferSize;
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0)
        return;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

int UdpEndpoint::receiveBufferSize() const
{
    int bytes = 0;
    socklen_t size = sizeof bytes;
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &size) != 0)
        return 0;
    return bytes;
}

void UdpEndpoint::readPending()
{
    // Everything waiting is read at each wake-up: the socket is told of new datagrams again only
    // once none is left.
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
