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

    QSerialPort *serialPort() { return &m_port; }

    struct LineSettings
    {
        qint32 baud = 0;
        QSerialPort::Parity parity = QSerialPort::NoParity;
        QSerialPort::DataBits dataBits = QSerialPort::Data8;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    // Reads "9600,n,8,1"; false when a part is missing or not one the port knows.
    static bool parseLineSettings(const QString &text, LineSettings &out);

private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_path;
    QString m_error;
};
