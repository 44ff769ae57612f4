#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

// One simulated PC on loopback: a datagram socket bound to its own 127.x.y.z address on the
// client port, which sends to a server and keeps every datagram it receives.
class UdpPeer : public QObject
{
    Q_OBJECT

public:
    // How long a wait for a datagram lasts by default: generous, for a loaded machine (a wait
    // that succeeds ends as soon as the datagram is there).
    static constexpr int WaitMs = 15000;

    explicit UdpPeer(const QString &address, quint16 port = 1001, QObject *parent = nullptr);

    bool isBound() const;
    QString address() const { return m_address; }
    void send(const QByteArray &datagram, const QString &server, quint16 port = 1000);
    // Reads whatever the kernel already holds for this socket (loopback delivery is immediate).
    void drain();
    // Waits until at least count datagrams are held.
    bool waitForCount(int count, int timeout = WaitMs);
    // Waits for a datagram that starts with prefix.
    bool waitForPrefix(const QByteArray &prefix, int timeout = WaitMs);
    QList<QByteArray> received() const { return m_received; }
    QList<QByteArray> take();

private:
    QUdpSocket *m_socket;
    QString m_address;
    QList<QByteArray> m_received;
};
