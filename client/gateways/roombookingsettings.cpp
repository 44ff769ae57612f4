/*
 * Reads the room-booking connection settings from an INI file and turns them into an ODBC
 * connection string and a password-free description. load fills the struct field by field from
 * section RoomBooking and keeps the defaults for missing keys. It refuses a file that names
 * neither a whole connection string nor both a server and a database.
 */
#include "roombookingsettings.h"

#include "settingsvalue.h"

#include "privatefile.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// An ODBC attribute value in braces, so that ";" or "=" in it cannot start another attribute.
QString braced(const QString &value)
{
    // A closing brace inside is doubled, so a}b becomes {a}}b}.
    QString v = value;
    v.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}
} // namespace

QString RoomBookingSettings::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vantorel/roombooking.conf");
}

bool RoomBookingSettings::load(const QString &path, RoomBookingSettings *s, QString *why)
{
    // When PrivateFile::check refuses the path, it supplies its own reason in why.
    if (!PrivateFile::check(path, why))
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *why = QStringLiteral("the file %1 is not a settings file").arg(path);
        return false;
    }
    file.beginGroup(QStringLiteral("RoomBooking"));
    s->enabled = SettingsValue::flag(file, QStringLiteral("Enabled"), false);
    // A missing Driver key keeps the current value, which is FreeTDS by default.
    s->driver = SettingsValue::text(file, QStringLiteral("Driver"), s->driver);
    s->server = SettingsValue::text(file, QStringLiteral("Server"));
    // 0, which is also what a missing or non-numeric value gives, leaves PORT out of the
    // connection string.
    s->port = file.value(QStringLiteral("Port"), 0).toInt();
    s->database = SettingsValue::text(file, QStringLiteral("Database"));
    s->user = SettingsValue::text(file, QStringLiteral("User"));
    s->password = SettingsValue::text(file, QStringLiteral("Password"));
    s->connectionString = SettingsValue::text(file, QStringLiteral("ConnectionString"));
    // Clamped to 1..300 seconds: 0 or text becomes 1, and 600 becomes 300.
    s->timeoutSeconds = qBound(1, file.value(QStringLiteral("TimeoutSeconds"), 15).toInt(), 300);
    // The fields are already written when this check fails, so s is left partly filled.
    if (s->connectionString.isEmpty() && (s->server.isEmpty() || s->database.isEmpty())) {
        *why = QStringLiteral("the file %1 names no Server and Database (section RoomBooking)").arg(path);
        return false;
    }
    return true;
}

QString RoomBookingSettings::odbcConnectionString() const
{
    // A whole connection string is used exactly as given, without braces.
    if (!connectionString.isEmpty())
        return connectionString;
    QString text = QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;")
                       .arg(braced(driver), braced(server), braced(database));
    if (port > 0)
        text += QStringLiteral("PORT=%1;").arg(port);
    // Without a user, neither UID nor PWD is sent.
    if (!user.isEmpty())
        text += QStringLiteral("UID=%1;PWD=%2;").arg(braced(user), braced(password));
    return text;
}

QString RoomBookingSettings::describe() const
{
    if (!connectionString.isEmpty())
        return QStringLiteral("the ODBC connection of the room-booking settings");
    return QStringLiteral("%1 on %2 as %3")
        .arg(database, server, user.isEmpty() ? QStringLiteral("(no login)") : user);
}
