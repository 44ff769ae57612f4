#pragma once

#include <QString>
#include <QStringList>

// This PC's IPv4 addresses, for the configuration dialog's choice of the local address.
namespace GetAllIPAddress {

// The IPv4 addresses of a host, in dotted decimal. For this PC's own name they are the addresses
// of its network interfaces other than loopback, in the order the system lists them, which asks no
// name server; for another name they are what the name service gives. Empty when there are none.
QStringList GetIPAddresses(const QString &hostName);

} // namespace GetAllIPAddress
