/*
 * Lists serial ports 1 to count for the Comms page, resolving each number to a device path through
 * SerialPortPath with the operator's names and device folder. A resolved device gets its
 * QSerialPortInfo description, and the stored opener tries it, except the live bus-link port,
 * which is compared by canonical path and counted as opening without being touched.
 */
#include "serialportprobe.h"

#include "serialportpath.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

QString SerialPortProbe::Port::text() const
{
    // E.g. port 3 reads "3" when it opens and "3 x" when it does not.
    return opens ? QString::number(number) : QString::number(number) + QStringLiteral(" x");
}

SerialPortProbe::SerialPortProbe() : m_deviceFolder(QStringLiteral("/dev"))
{
    // The default opener opens the device read-write and closes it again at once; the port object
    // is also closed on scope exit.
    m_opener = [](const QString &device) {
        QSerialPort port(device);
        const bool opened = port.open(QIODevice::ReadWrite);
        port.close();
        return opened;
    };
}

QList<SerialPortProbe::Port> SerialPortProbe::probe(int count) const
{
    // Canonical paths resolve symbolic links, so a link and its target compare equal; QFileInfo
    // yields an empty path for a file that does not exist.
    const QString live = m_livePort.isEmpty() ? QString() : QFileInfo(m_livePort).canonicalFilePath();
    QList<Port> ports;
    for (int n = 1; n <= count; ++n) {
        Port port;
        port.number = n;
        port.device = SerialPortPath::resolve(QString::number(n), m_portNames, m_deviceFolder);
        // An unresolved number keeps an empty device and description and opens == false.
        if (!port.device.isEmpty()) {
            port.description = QSerialPortInfo(port.device).description();
            // The live port is never handed to the opener, so the bus link's open handle is not
            // disturbed.
            const bool isLive = !live.isEmpty() && QFileInfo(port.device).canonicalFilePath() == live;
            port.opens = isLive || m_opener(port.device);
        }
        ports << port;
    }
    return ports;
}
