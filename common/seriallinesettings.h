#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

// The line settings of a serial port as the settings stores hold them ("9600", "none", "8", "1")
// or as one text ("9600,n,8,1"), read once for the client and the server alike: baud and data bits
// by their leading number, the parity by its first letter (n, e, o, m, s), stop bits 1, 1.5 or 2.
struct SerialLineSettings
{
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    // Nothing when a part is missing or not one a port knows.
    static std::optional<SerialLineSettings> fromParts(const QString &baud, const QString &parity,
                                                       const QString &dataBits, const QString &stopBits);
    static std::optional<SerialLineSettings> fromText(const QString &text);

    // Sets the line of an open port (no flow control); false with the port's error when it refuses.
    bool applyTo(QSerialPort &port) const;
    // "9600,n,8,1" as an open port reports its line.
    static QString textOf(const QSerialPort &port);
};
