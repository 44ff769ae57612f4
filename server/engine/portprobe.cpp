/*
 * Resolves the configured name to a device path; an empty path fails at once, otherwise the result
 * is whether a read-write open succeeded.
 */
#include "portprobe.h"

#include "serialportpath.h"

#include <QSerialPort>

bool PortProbe::canOpen(const QString &configured)
{
    const QString devicePath = SerialPortPath::resolve(configured);
    if (devicePath.isEmpty())
        return false;
    QSerialPort port(devicePath);
    const bool ok = port.open(QIODevice::ReadWrite);
    port.close();
    return ok;
}
