/*
 * Builds and sends one e-mail through libcurl's SMTP support. Address texts are split into
 * mailboxes by splitMailboxes, which feeds both envelopeRecipients (bare addresses for the
 * envelope) and addressHeader (the From and To values, with non-ASCII display names encoded). send
 * builds the URL, envelope, header list and a MIME body with base64 attachments. It then runs one
 * blocking transfer that checkAbort can cut short, frees every libcurl object and turns a failure
 * into a reason text.
 */
#include "smtpmailer.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>
#include <mutex>

namespace {

void initialiseCurl()
{
    // The first send, on whatever thread, initialises libcurl for the process; call_once keeps
    // later and concurrent sends from repeating it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value on one line.
QString oneLine(QString text)
{
    // A run of CR and LF characters becomes one space, so a value cannot start a new header line.
    text.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return text;
}

bool plainAscii(const QString &text)
{
    // Only 0x20 to 0x7E count as plain, so a tab or any control character also forces encoding.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return true;
}

// RFC 2047: a text that is not plain ASCII as one encoded word.
QByteArray encodedWord(const QString &text)
{
    if (plainAscii(text))
        return text.toLatin1();
    // A non-plain text becomes =?UTF-8?B?, the base64 of its UTF-8 bytes, then ?=. It is always
    // one word, never split by length.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// The mailboxes of an address text, split at commas and semicolons outside quotes and angle
// brackets.
QStringList splitMailboxes(const QString &text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    bool angled = false;
    // Quotes toggle only outside angle brackets, and brackets count only outside quotes, so a
    // comma inside a quoted name or inside <...> stays in the mailbox.
    for (QChar c : text) {
        if (c == QLatin1Char('"') && !angled)
            quoted = !quoted;
        else if (c == QLatin1Char('<') && !quoted)
            angled = true;
        else if (c == QLatin1Char('>') && !quoted)
            angled = false;
        // Example: the text "Doe, J" <j@x>; k@y gives the pieces "Doe, J" <j@x> and " k@y".
        // Separators are dropped, while spaces and empty pieces are kept for the callers to trim
        // or skip.
        if (!quoted && !angled && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            out.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The piece after the last separator is always appended, so a text with no separator is one
    // mailbox and a trailing separator leaves an empty piece.
    out.append(current);
    return out;
}

// One mailbox for a header: "Name <address>" with only the name encoded when it is not plain
// ASCII (an encoded word may never hold the address), a bare address as it is.
QByteArray headerMailbox(const QString &mailbox)
{
    // The groups are the leading space, the display name (lazy, so the space before < is left
    // out), the address inside the brackets, and the trailing space.
    static const QRegularExpression named(QStringLiteral("^(\\s*)(.*?)\\s*<([^<>]*)>(\\s*)$"));
    const QRegularExpressionMatch match = named.match(mailbox);
    // A bare address or an ASCII name leaves the mailbox exactly as given, quotes included.
    if (!match.hasMatch() || plainAscii(match.captured(2)))
        return mailbox.toUtf8();
    QString name = match.captured(2).trimmed();
    // A quoted non-ASCII name loses its outer quotes and its \" escapes, since the encoded word
    // carries the raw text.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return match.captured(1).toUtf8() + encodedWord(name) + " <" + match.captured(3).trimmed().toUtf8() +
           '>' + match.captured(4).toUtf8();
}

int checkAbort(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl stop the transfer with an aborted-by-callback error, which
    // send reports as a failure.
    return static_cast<const std::atomic<bool> *>(user)->load() ? 1 : 0;
}

} // namespace

// Example: Ann <a@x>, b@y; gives a@x and b@y. The text inside the first <...> is taken when
// present, and the empty piece after the trailing semicolon is skipped.
QStringList SmtpMailer::envelopeRecipients(const QString &recipients)
{
    QStringList addresses;
    static const QRegularExpression angle(QStringLiteral("<([^<>]*)>"));
    for (const QString &mailbox : splitMailboxes(recipients)) {
        QString address = mailbox.trimmed();
        const QRegularExpressionMatch match = angle.match(address);
        if (match.hasMatch())
            address = match.captured(1).trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QByteArray SmtpMailer::addressHeader(const QString &text)
{
    // Users separate recipients with ";" as well, but only "," separates mailboxes in a header.
    QList<QByteArray> mailboxes;
    // Line breaks are removed before splitting, and empty pieces are dropped, so a@x;; b@y becomes
    // a@x, b@y.
    for (const QString &mailbox : splitMailboxes(oneLine(text))) {
        if (!mailbox.trimmed().isEmpty())
            mailboxes.append(headerMailbox(mailbox.trimmed()));
    }
    return mailboxes.join(", ");
}

QList<QByteArray> SmtpMailer::headers(const QString &sender, const MailMessage &message,
                                      const QDateTime &date)
{
    // Each call makes a new random Message-ID, so two calls for the same message differ in that
    // header.
    return {
        "Date: " + date.toString(Qt::RFC2822Date).toLatin1(),
        "From: " + addressHeader(sender),
        "To: " + addressHeader(message.recipients),
        "Subject: " + encodedWord(oneLine(message.subject)),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@vantorel>",
    };
}

QByteArray SmtpMailer::bodyText(const QString &body)
{
    QString text = body;
    // The order matters: CRLF becomes LF first, then a lone CR becomes LF, then every LF becomes
    // CRLF. So a\rb\r\nc ends as a\r\nb\r\nc, with no doubled line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

bool SmtpMailer::send(const MailSettings &settings, const QByteArray &password, const MailMessage &message,
                      const std::atomic<bool> &abort, QString *error)
{
    // Failing here, before any libcurl call, avoids opening a session that has nobody to deliver
    // to.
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

    // Implicit TLS uses the smtps scheme. Every other setting connects with plain smtp, and
    // CURLOPT_USE_SSL below decides whether the session must be upgraded.
    const QByteArray scheme = settings.tls == MailSettings::Tls::Implicit ? "smtps://" : "smtp://";
    // toAce turns an internationalised server name into its ASCII form for the URL.
    const QByteArray url = scheme + QUrl::toAce(settings.server) + ':' + QByteArray::number(settings.port);
    const QByteArray from = '<' + settings.sender.toUtf8() + '>';
    const QByteArray login = settings.login.toUtf8();
    // libcurl reads the recipient and header lists during curl_easy_perform, so both stay alive
    // until it returns and are freed right after.
    curl_slist *rcpt = nullptr;
    for (const QString &address : recipients)
        rcpt = curl_slist_append(rcpt, ('<' + address.toUtf8() + '>').constData());
    // The headers through libcurl's header list, the body as a MIME part that libcurl encodes in
    // base64, so no line of it can end the message or pose as a header.
    curl_slist *headerList = nullptr;
    for (const QByteArray &line : headers(settings.sender, message, QDateTime::currentDateTime()))
        headerList = curl_slist_append(headerList, line.constData());
    const QByteArray body = bodyText(message.body);
    curl_mime *mime = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(mime);
    curl_mime_data(part, body.constData(), size_t(body.size()));
    curl_mime_type(part, "text/plain; charset=UTF-8");
    curl_mime_encoder(part, "base64");
    // libcurl copies the data and the file name of each part.
    for (const MailAttachment &attachment : message.attachments) {
        // The file name is quoted: only characters that need no escaping stay in it.
        QByteArray name;
        // Line breaks become spaces, and quote and backslash bytes are removed, before a non-ASCII
        // name is encoded.
        for (const char c : oneLine(attachment.fileName).toUtf8())
            if (c != '"' && c != '\\')
                name += c;
        const QByteArray fileName = encodedWord(QString::fromUtf8(name));
        curl_mimepart *file = curl_mime_addpart(mime);
        curl_mime_data(file, attachment.data.constData(), size_t(attachment.data.size()));
        curl_mime_type(file, "application/octet-stream");
        curl_mime_filename(file, fileName.constData());
        curl_mime_encoder(file, "base64");
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Any setting other than None requires TLS, so the transfer fails rather than going on
    // unencrypted when TLS cannot be set up.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(settings.tls == MailSettings::Tls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    // Without a login, no credentials are sent and the password is not used.
    if (!login.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters since send runs on
    // a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A connection gets 15 seconds and the whole transfer 60.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // libcurl calls the transfer-info callback only with progress turned on, so this is what lets
    // abort be checked during the transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    // Everything is freed whatever the outcome, before the result is looked at.
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    curl_mime_free(mime);
    curl_slist_free_all(headerList);
    if (result == CURLE_OK)
        return true;

    // libcurl's detailed message is preferred, with the generic text for the result code as the
    // fallback.
    QString reason = QString::fromUtf8(errorBuffer).trimmed();
    if (reason.isEmpty())
        reason = QString::fromUtf8(curl_easy_strerror(result));
    // Whatever a server echoes back, the password is not repeated.
    if (!password.isEmpty())
        reason.replace(QString::fromUtf8(password), QStringLiteral("****"));
    *error = reason;
    return false;
}
