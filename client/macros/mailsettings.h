#pragma once

#include <QByteArray>
#include <QString>

// How the client sends macro e-mail: the settings of the per-user store (organisation and
// application "Vantorel", section "Mail"). The password is in none of them: it is read from a file
// of its own, named by PasswordFile, that only the user may read (mode 0600).
//
//   Server        host name of the SMTP server
//   Port          default 587 for starttls, 465 for tls, 25 for none
//   TlsMode       "starttls" (the default), "tls" (implicit, smtps) or "none"
//   Sender        the From address
//   Login         the SMTP user name; empty: no log-in
//   PasswordFile  path of the password file (its first line is the password)
struct MailSettings
{
    enum class Tls
    {
        StartTls,
        Implicit,
        None
    };

    QString server;
    int port = 587;
    Tls tls = Tls::StartTls;
    QString sender;
    QString login;
    QString passwordFile;

    static MailSettings load();
    static Tls tlsFromText(const QString &text);
    static int defaultPort(Tls tls);

    // False, with the reason, when e-mail cannot be sent with these settings.
    bool isComplete(QString *why) const;
    // Reads the password (empty when there is no log-in). Refuses a file that is not the user's
    // own or that anyone else may read or write; the reason never holds the password.
    bool readPassword(QByteArray *password, QString *why) const;
};
