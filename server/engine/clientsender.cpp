#include "clientsender.h"

#include "clientlist.h"
#include "clock.h"
#include "datetext.h"
#include "udpendpoint.h"

ClientSender::ClientSender(UdpEndpoint *endpoint, ClientList *clients, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_clients(clients)
{
}

void ClientSender::sendToAll(const QByteArray &datagram)
{
    for (const ClientList::Client &c : m_clients->clients())
        m_endpoint->send(datagram, c.host);
}

void ClientSender::sendTo(const QByteArray &datagram, const QHostAddress &client)
{
    m_endpoint->send(datagram, client);
}

void ClientSender::relayToAll(const QByteArray &datagram)
{
    for (const ClientList::Client &c : m_clients->clients()) {
        if (m_endpoint->send(datagram, c.host))
            setLastError(QString());
        else
            setLastError(QStringLiteral("WINSOCK ERROR at ") + DateText::dateTime(Clock::now()) +
                         QLatin1Char(' ') + m_endpoint->errorString() + QStringLiteral(" at ") + c.address);
    }
}

void ClientSender::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    emit lastErrorChanged(text);
}
