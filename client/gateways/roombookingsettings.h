#pragma once

#include <QString>

// How the client reaches the room-booking system's database: an ODBC connection whose server,
// database, login and password are settings of the installation, kept in a file that only its
// owner may read (never in the code, the configuration database or a log).
//
// The file is an INI file, section [RoomBooking]:
//   Enabled=true               load the booking link at start-up
//   Driver=FreeTDS             the ODBC driver (unixODBC name)
//   Server=bookings.example    Port=1433   Database=...   User=...   Password=...
//   ConnectionString=...       a whole ODBC connection string instead of the five above
//   TimeoutSeconds=15          log-in and query time-out
struct RoomBookingSettings
{
    bool enabled = false;
    QString driver = QStringLiteral("FreeTDS");
    QString server;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString connectionString;
    int timeoutSeconds = 15;

    // $XDG_CONFIG_HOME/Vantorel/roombooking.conf
    static QString defaultPath();
    // Reads the file; false with the reason when it is missing, readable by others or incomplete.
    static bool load(const QString &path, RoomBookingSettings *settings, QString *why);

    // The ODBC connection string (with the password: never log it).
    QString odbcConnectionString() const;
    // The same with the password masked, for messages.
    QString describe() const;
};
