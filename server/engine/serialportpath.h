#pragma once

#include <QString>
#include <QStringList>

// TO BE REPLACED by common/serialportpath.h once it lands on main (same namespace and signature);
// this private copy only lets the server build until then.
//
// The device path behind a configured serial port: a number n names the n-th port
// (/dev/ttyS(n-1), else /dev/ttyUSB(n-1), else /dev/ttyACM(n-1)), a text starting with '/'
// is a device path used as given (a pseudo-terminal of the bus simulator, for instance).
namespace SerialPortPath {

QString resolve(const QString &configured, const QStringList &operatorNames = {});

} // namespace SerialPortPath
