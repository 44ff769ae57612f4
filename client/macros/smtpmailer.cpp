#include "smtpmailer.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value on one line.
QString oneLine(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return text;
}

QByteArray encodedWord(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

struct Upload
{
    QByteArray data;
    qsizetype offset = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = qMin(room, left);
    memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

int checkAbort(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool> *>(user)->load() ? 1 : 0;
}

} // namespace

QStringList SmtpMailer::envelopeRecipients(const QString &recipients)
{
    QStringList addresses;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    static const QRegularExpression angle(QStringLiteral("<([^<>]*)>"));
    for (const QString &part : recipients.split(separators, Qt::SkipEmptyParts)) {
        QString address = part.trimmed();
        const QRegularExpressionMatch match = angle.match(address);
        if (match.hasMatch())
            address = match.captured(1).trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QByteArray SmtpMailer::compose(const QString &sender, const MailMessage &message, const QDateTime &date)
{
    QString body = message.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    QByteArray mail;
    mail += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    mail += "From: " + encodedWord(oneLine(sender)) + "\r\n";
    mail += "To: " + encodedWord(oneLine(message.recipients)) + "\r\n";
    mail += "Subject: " + encodedWord(oneLine(message.subject)) + "\r\n";
    mail +=
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@vantorel>\r\n";
    mail += "MIME-Version: 1.0\r\n";
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n"
                                "\r\n" +
                                base64Lines(body.toUtf8());
    if (message.attachments.isEmpty())
        return mail + textPart;

    const QByteArray boundary = "=_vantorel_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\n" + textPart;
    for (const MailAttachment &attachment : message.attachments) {
        // The file name is quoted: only characters that need no escaping stay in it.
        QByteArray name;
        for (const char c : oneLine(attachment.fileName).toUtf8())
            if (c != '"' && c != '\\')
                name += c;
        name = encodedWord(QString::fromUtf8(name));
        mail += "--" + boundary + "\r\n";
        mail += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n";
        mail += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        mail += base64Lines(attachment.data);
    }
    mail += "--" + boundary + "--\r\n";
    return mail;
}

bool SmtpMailer::send(const MailSettings &settings, const QByteArray &password, const MailMessage &message,
                      const std::atomic<bool> &abort, QString *error)
{
    const QStringList recipients = envelopeRecipients(message.recipients);
    if (recipients.isEmpty()) {
        *error = QStringLiteral("the e-mail has no recipient");
        return false;
    }
    initialiseCurl();
    CURL *curl = curl_easy_init();
    if (!curl) {
        *error = QStringLiteral("libcurl could not be initialised");
        return false;
    }

    const QByteArray scheme = settings.tls == MailSettings::Tls::Implicit ? "smtps://" : "smtp://";
    const QByteArray url = scheme + QUrl::toAce(settings.server) + ':' + QByteArray::number(settings.port);
    const QByteArray from = '<' + settings.sender.toUtf8() + '>';
    const QByteArray login = settings.login.toUtf8();
    curl_slist *rcpt = nullptr;
    for (const QString &address : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + address.toUtf8() + '>').constData());
    Upload upload{compose(settings.sender, message, QDateTime::currentDateTime()), 0};
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(settings.tls == MailSettings::Tls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    if (!login.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (result == CURLE_OK)
        return true;

    QString reason = QString::fromUtf8(errorBuffer).trimmed();
    if (reason.isEmpty())
        reason = QString::fromUtf8(curl_easy_strerror(result));
    // Whatever a server echoes back, the password is not repeated.
    if (!password.isEmpty())
        reason.replace(QString::fromUtf8(password), QStringLiteral("****"));
    *error = reason;
    return false;
}
