#include "smsmessage.h"

namespace {
const QString HeaderKey = QStringLiteral("+CMGR: \"REC UNREAD\",\"");
} // namespace

std::optional<SmsMessage> SmsMessage::fromReport(const QString &received)
{
    const qsizetype key = received.indexOf(HeaderKey);
    if (key < 0)
        return std::nullopt;
    const QString rest = received.mid(key + HeaderKey.size());
    SmsMessage message;
    message.PhoneNumber = rest.left(rest.indexOf(QLatin1Char('"')));
    const qsizetype lineFeed = rest.indexOf(QLatin1Char('\n'));
    message.text = lineFeed < 0 ? rest : rest.mid(lineFeed + 1);
    return message;
}

QString SmsMessage::firstLine() const
{
    qsizetype end = text.size();
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.left(end);
}
