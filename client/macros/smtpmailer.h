#pragma once

#include "mailsettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>

// A file sent with an e-mail.
struct MailAttachment
{
    QString fileName;
    QByteArray data;
};

// One e-mail as table Emails holds it, and the files a report carries.
struct MailMessage
{
    QString recipients; // Receipients: one text, possibly several addresses
    QString subject;
    QString body;
    QList<MailAttachment> attachments = {};
};

// Sends one e-mail over SMTP with libcurl: one session per e-mail, no dialog, no interactive
// step. send() blocks, so the caller runs it on a worker thread.
class SmtpMailer
{
public:
    // Sends message from settings.sender. abort, when it turns true, ends a transfer in progress.
    // On failure returns false with a reason that never holds the password.
    static bool send(const MailSettings &settings, const QByteArray &password, const MailMessage &message,
                     const std::atomic<bool> &abort, QString *error);

    // The headers of the message (without the MIME ones libcurl adds): From and To name their
    // mailboxes as the text gives them, a display name that is not plain ASCII RFC 2047-encoded
    // and the address left as it is; the subject encoded when it is not plain ASCII; every value
    // on one line.
    static QList<QByteArray> headers(const QString &sender, const MailMessage &message,
                                     const QDateTime &date);
    // An address text as a header value: separators kept, each display name encoded on its own.
    static QByteArray addressHeader(const QString &text);
    // The body with CRLF line ends, UTF-8 (libcurl sends it base64-encoded, and each attachment
    // after it as a part of its own, base64 too).
    static QByteArray bodyText(const QString &body);

    // The envelope recipients of a recipient text: the addresses between commas and semicolons,
    // the part inside <...> where a name comes with it.
    static QStringList envelopeRecipients(const QString &recipients);
};
