/*
 * Declares a BusPort backed by a QSerialPort that the object owns by value. The device path and
 * the last error text are stored for devicePath() and errorString().
 */
#pragma once

#include "busport.h"

#include <QSerialPort>

// BusPort on a QSerialPort: a serial port, a USB-serial adapter or a pseudo-terminal.
class SerialBusPort : public BusPort
{
    Q_OBJECT

public:
    explicit SerialBusPort(QObject *parent = nullptr);

    OpenError open(const QString &devicePath, const QString &lineSettings) override;
    void close() override;
    bool isOpen() const override;
    QString devicePath() const override { return m_path; }
    qint64 write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    qint64 bytesAvailable() const override;
    QString errorString() const override { return m_error; }

    // Gives direct access to the port, which the modem-line code uses for pinout calls.
    QSerialPort *serialPort() { return &m_port; }

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    // Kept even when the open fails, so the failing path can still be shown.
    QString m_path;
    QString m_error;
};
