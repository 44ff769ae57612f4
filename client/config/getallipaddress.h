#pragma once

#include <QString>
#include <QStringList>

// This PC's IPv4 addresses, for the configuration dialog's choice of the local address.
namespace GetAllIPAddress {

// The IPv4 addresses the name service gives for the host name, in its order, in dotted decimal;
// empty when the name cannot be resolved.
QStringList GetIPAddresses(const QString &hostName);

} // namespace GetAllIPAddress
