/*
 * Reads the e-mail settings from the per-user QSettings store, section "Mail". It turns the TLS
 * text into a mode and takes the port from that mode when no valid one is stored. isComplete then
 * checks the settings in a fixed order. readPassword loads the password only when a login is set,
 * and only after the password file passes PrivateFile::check. Each failure returns false with a
 * reason for the caller to report.
 */
#include "mailsettings.h"

#include "settingsvalue.h"

#include "privatefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

MailSettings::Tls MailSettings::tlsFromText(const QString &text)
{
    const QString mode = text.trimmed().toLower();
    if (mode == QLatin1String("none"))
        return Tls::None;
    if (mode == QLatin1String("tls") || mode == QLatin1String("smtps"))
        return Tls::Implicit;
    // Anything other than "none", "tls" or "smtps" after trimming and lower-casing, including an
    // empty or misspelt value, selects STARTTLS.
    return Tls::StartTls;
}

int MailSettings::defaultPort(Tls tls)
{
    switch (tls) {
    case Tls::Implicit:
        return 465;
    case Tls::None:
        return 25;
    case Tls::StartTls:
        break;
    }
    return 587;
}

MailSettings MailSettings::load()
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Mail"));
    MailSettings s;
    s.server = SettingsValue::text(store, QStringLiteral("Server")).trimmed();
    s.tls = tlsFromText(SettingsValue::text(store, QStringLiteral("TlsMode")));
    bool ok = false;
    const int port = store.value(QStringLiteral("Port")).toInt(&ok);
    // A missing, non-numeric or out-of-range port falls back to the mode's default: TlsMode "
    // SMTPS" with Port 0 gives 465.
    s.port = ok && port > 0 && port <= 65535 ? port : defaultPort(s.tls);
    s.sender = SettingsValue::text(store, QStringLiteral("Sender")).trimmed();
    s.login = SettingsValue::text(store, QStringLiteral("Login"));
    s.passwordFile = SettingsValue::text(store, QStringLiteral("PasswordFile"));
    return s;
}

bool MailSettings::isComplete(QString *why) const
{
    // Only the first missing item is reported, and why must not be null.
    if (server.isEmpty())
        *why = QStringLiteral("no mail server is set (settings section Mail, Server)");
    else if (sender.isEmpty())
        *why = QStringLiteral("no sender address is set (settings section Mail, Sender)");
    else if (!login.isEmpty() && passwordFile.isEmpty())
        *why = QStringLiteral("a login is set but no password file (settings section Mail, PasswordFile)");
    else
        return true;
    return false;
}

bool MailSettings::readPassword(QByteArray *password, QString *why) const
{
    password->clear();
    // An empty login means no log-in, so the password stays empty and the call succeeds without
    // touching any file.
    if (login.isEmpty())
        return true;
    if (!PrivateFile::check(passwordFile, why)) {
        *why = QStringLiteral("password: ") + *why;
        return false;
    }
    QFile file(passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *why =
            QStringLiteral("the password file %1 cannot be read: %2").arg(passwordFile, file.errorString());
        return false;
    }
    *password = file.readLine();
    while (password->endsWith('\n') || password->endsWith('\r'))
        password->chop(1);
    return true;
}
