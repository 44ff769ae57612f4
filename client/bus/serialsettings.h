#pragma once

#include <QString>
#include <QStringList>

// What the serial bus link is opened with: the comms row of this PC and two per-user values.
struct SerialSettings
{
    QString comPort = QStringLiteral("1"); // a port number (1 = the first port) or a device path
    QStringList portNames;                 // the operator's names for ports 1, 2, ... (optional)
    // The four texts as the comms page stores them ("9600", "none", "8", "1").
    QString baud = QStringLiteral("9600");
    QString parity = QStringLiteral("none");
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    bool usbAdapter = false; // read the port only once the line has been quiet for usbDelayMs
    int usbDelayMs = 25;
    int releaseRateMs = 0; // the outbox pump's interval; 0 keeps the interval it has
    int maxEchoWrites = 10; // a head written this often without an echo is dropped

    // "9600,n,8,1": baud, the first letter of the parity, data bits, stop bits.
    QString settingsText() const;
};
