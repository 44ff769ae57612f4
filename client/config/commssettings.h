#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The one row of table Comms as the Comms page edits it, and the local bind address kept in the
// per-user store (section "Client", value VTTCPIPLocalIP). The bus link reads the same row when it
// is (re)opened; this class only reads and writes the settings, never the port or the sockets.
class CommsSettings
{
public:
    static const QStringList BaudRates;
    static const QStringList DataBits;
    static const QStringList Parities;
    static const QStringList StopBits;

    bool useTcp = false;
    QString comport; // a port number ("3") or a device path ("/dev/ttyUSB0")
    QString baud;
    QString dataBits;
    QString parity;
    QString stopBits;
    bool usb = false;
    QString usbDelay; // milliseconds as text
    QString hostname;
    QString secondaryHostname;

    // Reads the first row; false (and why) when the table cannot be read. Without a row every
    // value stays as it is.
    bool load(const QSqlDatabase &db, QString *error);

    // Serial save: port, the four line settings, USB and its delay (a delay below 1 becomes 25),
    // useTCP false. The server addresses stay as stored.
    bool saveSerial(const QSqlDatabase &db, QString *error);
    // Network save: both server addresses, useTCP true, comport1..comport4 false. The serial
    // columns stay as stored.
    bool saveNetwork(const QSqlDatabase &db, QString *error) const;

    // The port as stored in comport: a device path as typed, else the number the text starts
    // with; empty when the text names no port.
    static QString storedPort(const QString &text);

    static QString localIp();
    // Into the per-user settings file, its other lines left as they stand. False, with the
    // reason, when the file could not be written.
    static bool setLocalIp(const QString &address, QString *error);
    // Whether this PC can bind a socket to the address (tried on a socket of its own, port 0).
    static bool isLocalAddress(const QString &address);
    // The address a socket bound to any local address reports: this PC's first IPv4 address that
    // is not a loopback one, else 127.0.0.1.
    static QString defaultLocalAddress();
};
