#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUdpSocket>

// A stand-in for a network server on a loopback address of its own, for the cases no real server
// plays: it answers every datagram at the client port of its role with "OK   :" and its address,
// a version request with the version reply given, and keeps what it heard with the sender.
class FakeServer : public QObject
{
public:
    static inline const QByteArray CurrentVersion =
        QByteArrayLiteral("VANTOSERVERVERSION:MAJOR:6 MINOR:500 BUILD:50");

    FakeServer(const QString &address, bool primary, const QByteArray &versionReply = CurrentVersion,
               QObject *parent = nullptr);

    bool isBound() const { return m_socket.state() == QAbstractSocket::BoundState; }
    // Sends a datagram of its own to the client port of its role at client.
    void tell(const QString &client, const QByteArray &datagram);
    // How many datagrams from sender began with prefix.
    int heard(const QString &sender, const QByteArray &prefix) const;

private:
    void answer();

    QUdpSocket m_socket;
    quint16 m_clientPort;
    QByteArray m_versionReply;
    QList<QPair<QString, QByteArray>> m_heard;
};
