#include "getallipaddress.h"

#include <QHostAddress>
#include <QHostInfo>

namespace GetAllIPAddress {

QStringList GetIPAddresses(const QString &hostName)
{
    QStringList list;
    const QHostInfo info = QHostInfo::fromName(hostName);
    if (info.error() != QHostInfo::NoError)
        return list;
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString text = address.toString().trimmed();
        if (!text.isEmpty() && !list.contains(text))
            list << text;
    }
    return list;
}

} // namespace GetAllIPAddress
