/*
 * Sends datagrams to the listed clients through the UDP endpoint. relayToAll sends to every client
 * in one sendToEach call, then keeps the last error text, signalling only when it changes.
 */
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
    const QList<ClientList::Client> &clients = m_clients->clients();
    QList<QHostAddress> hosts;
    hosts.reserve(clients.size());
    for (const ClientList::Client &c : clients)
        hosts.append(c.host);
    const QList<UdpEndpoint::Failure> failures = m_endpoint->sendToEach(datagram, hosts);
    // As if sent one after another: a failure shows, the next good send clears it.
    qsizetype nextFailure = 0;
    for (qsizetype i = 0; i < clients.size(); ++i) {
        // This single walk expects the failures in ascending index order, each index a position in
        // the client list.
        if (nextFailure < failures.size() && failures.at(nextFailure).index == i) {
            setLastError(QStringLiteral("WINSOCK ERROR at ") + DateText::dateTime(Clock::now()) + QLatin1Char(' ') +
                         failures.at(nextFailure).error + QStringLiteral(" at ") + clients.at(i).address);
            ++nextFailure;
        } else {
            // Example: three clients with a failure at index 1 and an empty error before set the
            // error text, then clear it at index 2: two signals, and the error ends empty.
            setLastError(QString());
        }
    }
}

void ClientSender::setLastError(const QString &text)
{
    if (text == m_lastError)
        return;
    m_lastError = text;
    emit lastErrorChanged(text);
}
