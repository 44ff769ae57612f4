/*
 * Keeps the clients in a list searched by address; touch and age between them decide who stays.
 */
#include "clientlist.h"

ClientList::ClientList(QObject *parent)
    : QObject(parent)
{
}

bool ClientList::touch(const QString &address)
{
    bool found = false;
    for (Client &c : m_clients) {
        if (c.address == address) {
            // Every entry with this address is refreshed, not just the first.
            c.alive = 1;
            found = true;
        }
    }
    return found;
}

bool ClientList::add(const QString &address, const QString &name)
{
    if (m_clients.size() >= m_limit)
        return false;
    m_clients.append(Client{address, QHostAddress(address), name, 1});
    emit changed();
    return true;
}

void ClientList::age()
{
    for (Client &c : m_clients)
        --c.alive;
    // Example: a datagram sets 1, the next tick leaves 0 and keeps the client, the tick after
    // gives -1 and removes it.
    m_clients.removeIf([](const Client &c) { return c.alive < 0; });
    // The label is rewritten at every tick, so the console hears about every tick.
    emit changed();
}

QString ClientList::usersText() const
{
    return QString::number(m_clients.size()) + QStringLiteral(" users logged on");
}
