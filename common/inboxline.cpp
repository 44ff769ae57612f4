/*
 * Builds and splits the text line of a received packet. make() stamps the line with
 * DateText::dateTime, and parse() takes apart what toString() joins.
 */
#include "inboxline.h"

#include "datetext.h"

QString InboxLine::toString() const
{
    // No blank goes before "O:", so the date text runs straight into it, as in "13/12/2026
    // 14:05:09O:Comms".
    return packetText + QStringLiteral(" D:") + dateTime + QStringLiteral("O:") + origin;
}

QString InboxLine::make(const QString &packetText, const QDateTime &moment, const QString &origin)
{
    return InboxLine{packetText, DateText::dateTime(moment), origin}.toString();
}

bool InboxLine::parse(const QString &line, InboxLine &out)
{
    // The packet text holds only hex digits and blanks, so the first " D:" ends it.
    const qsizetype d = line.indexOf(QStringLiteral(" D:"));
    if (d < 0)
        return false;
    // The search starts after " D:", so an "O:" inside the packet text cannot match.
    const qsizetype o = line.indexOf(QStringLiteral("O:"), d + 3);
    if (o < 0)
        return false;
    out.packetText = line.left(d);
    out.dateTime = line.mid(d + 3, o - d - 3);
    out.origin = line.mid(o + 2);
    return true;
}

QString InboxLine::trimmedPacketText() const
{
    QString t = packetText;
    // Only spaces are removed; tabs or other trailing characters stay.
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}
