#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class ClientList;
class UdpEndpoint;

// Sends one datagram to every listed client in list order. The relays record each failure in the
// console's last-error text and clear it after each good send; the status, DTR and version sends
// ignore errors.
class ClientSender : public QObject
{
    Q_OBJECT

public:
    ClientSender(UdpEndpoint *endpoint, ClientList *clients, QObject *parent = nullptr);

    void sendToAll(const QByteArray &datagram);
    // One client only, errors ignored.
    void sendTo(const QByteArray &datagram, const QHostAddress &client);
    void relayToAll(const QByteArray &datagram);

    // "WINSOCK ERROR at <date time> <error> at <address>", empty after a good relay.
    QString lastError() const { return m_lastError; }

signals:
    void lastErrorChanged(const QString &text);

private:
    void setLastError(const QString &text);

    UdpEndpoint *m_endpoint;
    ClientList *m_clients;
    QString m_lastError;
};
