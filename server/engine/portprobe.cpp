#include "portprobe.h"

#include <QSerialPort>

bool PortProbe::canOpen(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return false;
    QSerialPort port(devicePath);
    const bool ok = port.open(QIODevice::ReadWrite);
    port.close();
    return ok;
}
