#pragma once

#include <QString>
#include <QStringList>

// The serial ports the SMS modem is looked for on: port numbers 3 to 16, each turned into a device
// the way the bus link turns its port number into one (the operator's port names first, then
// ttyS, ttyUSB, ttyACM), without ports that do not exist, without repeats and never the bus
// link's own port.
namespace SmsModemPorts {

constexpr int FirstPort = 3;
constexpr int LastPort = 16;

QStringList candidates(const QStringList &operatorNames, const QString &busPort,
                       const QString &deviceFolder = QStringLiteral("/dev"));

} // namespace SmsModemPorts
