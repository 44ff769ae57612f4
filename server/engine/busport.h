#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The server's side of the serial link to the bus, as the link needs it: open a device with line
// settings, write, read what waits, and hear when bytes arrive or the device goes away. The real
// port is SerialBusPort; the tests and the demo open it on the bus simulator's pseudo-terminal.
class BusPort : public QObject
{
    Q_OBJECT

public:
    enum class OpenError {
        None,
        InUse,        // held by another program
        NotAvailable, // no such port on this PC
        Settings,     // the line settings text cannot be applied
        Other,
    };

    using QObject::QObject;

    // lineSettings as "9600,n,8,1"; closes the port first when it is open.
    virtual OpenError open(const QString &devicePath, const QString &lineSettings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString devicePath() const = 0;
    virtual qint64 write(const QByteArray &bytes) = 0;
    virtual QByteArray readAll() = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QString errorString() const = 0;

signals:
    void readyRead();
    void opened();
    // The open port failed under the server (an adapter pulled out): it is closed now.
    void lost(const QString &error);
};
