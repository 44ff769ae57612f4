#pragma once

#include <QString>
#include <QStringList>

// The comms settings name the serial port as a number (as on Windows, "1" = COM1) or as a
// device path. resolve() turns either into the device to open:
//
//   configured     device
//   "/..."         the path itself, canonical (symbolic links followed); it must exist
//   n (1, 2, ...)  1. the n-th of the operator's names, when one is given (a path, or a name
//                     under the device folder such as "ttyUSB0"); it must exist
//                  2. else ttyS(n-1), if it exists
//                  3. else ttyUSB(n-1), if it exists
//                  4. else ttyACM(n-1), if it exists
//
// An empty string means that nothing matches. deviceFolder is /dev except in tests.
namespace SerialPortPath {

QString resolve(const QString &configured, const QStringList &operatorNames = {},
                const QString &deviceFolder = QStringLiteral("/dev"));

// The device the setting names, for messages, also when it does not exist: the path itself, the
// operator's name for the port, or the devices a number would be looked up as.
QString describe(const QString &configured, const QStringList &operatorNames = {},
                 const QString &deviceFolder = QStringLiteral("/dev"));

} // namespace SerialPortPath
