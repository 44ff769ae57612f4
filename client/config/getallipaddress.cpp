/*
 * Collects IPv4 addresses as trimmed dotted text, skipping loopback addresses and dropping
 * duplicates while keeping the first order seen.
 */
#include "getallipaddress.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace GetAllIPAddress {

QStringList GetIPAddresses(const QString &hostName)
{
    // The name comparison is exact, so any other spelling of this PC's name goes through
    // QHostInfo::fromName, which blocks until the lookup answers.
    const QList<QHostAddress> addresses = hostName == QHostInfo::localHostName()
                                              ? QNetworkInterface::allAddresses()
                                              : QHostInfo::fromName(hostName).addresses();
    QStringList list;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        const QString text = address.toString().trimmed();
        if (!text.isEmpty() && !list.contains(text))
            list << text;
    }
    return list;
}

} // namespace GetAllIPAddress
