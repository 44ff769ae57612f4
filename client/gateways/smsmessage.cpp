/*
 * Extracts the sender number and text from a modem's +CMGR read report, and gives a message's
 * first line.
 */
#include "smsmessage.h"

namespace {
const QString HeaderKey = QStringLiteral("+CMGR: \"REC UNREAD\",\"");
const QString ReadHeaderKey = QStringLiteral("+CMGR: \"REC READ\",\"");
} // namespace

std::optional<SmsMessage> SmsMessage::fromReport(const QString &received, bool readToo)
{
    qsizetype key = received.indexOf(HeaderKey);
    qsizetype keySize = HeaderKey.size();
    // Messages already read count only when asked for; when both headers appear, the earlier one
    // wins.
    const qsizetype readKey = readToo ? received.indexOf(ReadHeaderKey) : -1;
    if (readKey >= 0 && (key < 0 || readKey < key)) {
        key = readKey;
        keySize = ReadHeaderKey.size();
    }
    if (key < 0)
        return std::nullopt;
    const QString rest = received.mid(key + keySize);
    SmsMessage message;
    // The number runs up to the quote that closes it.
    message.PhoneNumber = rest.left(rest.indexOf(QLatin1Char('"')));
    // Without a line end there is only the header: the message is empty.
    const qsizetype lineFeed = rest.indexOf(QLatin1Char('\n'));
    // The text is everything after the header line, further lines included.
    message.text = lineFeed < 0 ? QString() : rest.mid(lineFeed + 1);
    return message;
}

QString SmsMessage::firstLine() const
{
    // Cut at whichever of CR or LF comes first.
    qsizetype end = text.size();
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.left(end);
}
