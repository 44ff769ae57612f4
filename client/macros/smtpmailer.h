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

    // The message as it goes over the wire: headers (To holds the recipient text unchanged but
    // for line breaks, the subject RFC 2047-encoded when it is not plain ASCII) and the body in
    // base64, so no line of the body can end the message or break a header. With attachments the
    // message is multipart/mixed: the body first, then each file in base64.
    static QByteArray compose(const QString &sender, const MailMessage &message, const QDateTime &date);

    // The envelope recipients of a recipient text: the addresses between commas and semicolons,
    // the part inside <...> where a name comes with it.
    static QStringList envelopeRecipients(const QString &recipients);
};
