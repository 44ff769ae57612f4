/*
 * Builds the ordered list of device paths to probe for the SMS modem, keeping only port numbers
 * that resolve to a device and skipping repeats.
 */
#include "smsmodemports.h"

#include "serialportpath.h"

#include <QFileInfo>

namespace SmsModemPorts {

QStringList candidates(const QStringList &operatorNames, const QString &busPort, const QString &deviceFolder)
{
    // Compared by canonical path, so a symlink or second name for the bus link's device is still
    // skipped.
    const QString bus = busPort.isEmpty() ? QString() : QFileInfo(busPort).canonicalFilePath();
    QStringList ports;
    for (int n = FirstPort; n <= LastPort; ++n) {
        const QString path = SerialPortPath::resolve(QString::number(n), operatorNames, deviceFolder);
        if (path.isEmpty())
            continue;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if ((!bus.isEmpty() && canonical == bus) || ports.contains(path))
            continue;
        ports << path;
    }
    return ports;
}

} // namespace SmsModemPorts
