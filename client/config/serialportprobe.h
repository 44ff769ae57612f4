#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Finds which of the serial ports 1 to 16 can be opened, for the Comms page's port list. Each port
// number maps to a device as the bus link maps it (SerialPortPath, with the operator's names). The live port
// of the bus link is never opened here: it counts as usable as it is. Every other device that exists is
// opened and closed again at once.
class SerialPortProbe
{
public:
    struct Port
    {
        int number = 0;
        QString device;      // empty when no device answers to the number
        QString description; // from QSerialPortInfo, may be empty
        bool opens = false;
        // The row of the port list: the number, followed by " x" when the port cannot be opened.
        QString text() const;
    };
    using Opener = std::function<bool(const QString &device)>;

    SerialPortProbe();
    void setDeviceFolder(const QString &folder) { m_deviceFolder = folder; }
    void setLivePort(const QString &device) { m_livePort = device; }
    // The operator's device names for ports 1, 2, ... (the per-user value SerialPortNames).
    void setPortNames(const QStringList &names) { m_portNames = names; }
    // Tests replace the opening of a port.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    QList<Port> probe(int count = 16) const;

private:
    QString m_deviceFolder;
    QString m_livePort;
    QStringList m_portNames;
    Opener m_opener;
};
