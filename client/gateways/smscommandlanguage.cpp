/*
 * Turns one SMS into a command, looks the names up in the client's database through prepared
 * queries, carries the command out through the Services callbacks, and builds the reply texts.
 * handle decides what the message asks for. A comma makes it an area command; otherwise the first
 * line is tried as a macro name, then as a list request, and anything else earns "Invalid
 * Command". listTexts splits list replies into texts of bounded length, and each text gets a
 * preview and the pauses for the modem.
 */
#include "smscommandlanguage.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

const QChar CR(u'\r');

// A short form of a reply for the dialogue list.
QString listPreview(const QString &text)
{
    // Takes 15 characters and adds an ellipsis, even when the text is shorter.
    return text.left(15) + QStringLiteral("...");
}
QString shortPreview(const QString &text)
{
    // The first 25 and the last 10 characters around an ellipsis; for a short text the two parts
    // overlap.
    return text.left(25) + QStringLiteral("...") + text.right(10);
}

SmsReply single(const QString &number, const QString &text)
{
    // A single reply waits two seconds before it is sent and nothing after.
    return SmsReply{number, text, shortPreview(text), 2000, 0};
}

// The text up to its first line end, blanks trimmed, lower-cased.
QString firstLineLower(const QString &text)
{
    // Ends at whichever of CR or LF comes first; a text without a line end is kept whole.
    qsizetype end = text.size();
    for (const QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return text.left(end).trimmed().toLower();
}

// Columns 0 to 3 are the area number, preset number, area name and preset name, and callers read
// them by these positions.
const QString AreaAndPresetJoin =
    QStringLiteral("SELECT AreaNames.Area, PresetNames.Preset, AreaNames.AreaName, PresetNames.PresetName"
                   " FROM AreaNames INNER JOIN PresetNames ON AreaNames.Area = PresetNames.Area");

} // namespace

SmsCommandLanguage::SmsCommandLanguage(Services services) : m_services(std::move(services)) {}

QList<QVariantList> SmsCommandLanguage::rows(const QString &sql, const QVariantList &values)
{
    QList<QVariantList> result;
    QSqlQuery query(m_services.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    // A failed lookup finds nothing; the sender then gets the answer for an unknown name.
    if (!query.exec())
        return result;
    while (query.next()) {
        QVariantList row;
        // Every column of the row is copied, in select order.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QStringList SmsCommandLanguage::column(const QString &sql, const QVariantList &values)
{
    QStringList names;
    for (const QVariantList &row : rows(sql, values))
        names << row.value(0).toString();
    return names;
}

QList<SmsReply> SmsCommandLanguage::handle(const SmsMessage &message)
{
    const QString &number = message.PhoneNumber;
    const QString &text = message.text;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // "Reception, On" gives the area reception and the preset on.
        const QString area = text.left(comma).trimmed().toLower();
        // The preset name runs to the end of its line, however long it is.
        const QString preset = firstLineLower(text.mid(comma + 1));
        if (preset == QLatin1String("?")) {
            // The area's preset named on serves only to find the area's number.
            const auto found =
                rows(AreaAndPresetJoin + QStringLiteral(" WHERE AreaNames.AreaName = ? COLLATE NOCASE"
                                                        " AND PresetNames.PresetName = 'on' COLLATE NOCASE"),
                     {area});
            if (found.isEmpty())
                return {}; // an area without a preset named "on" gets no answer
            return SendAreaStatus(number, found.first().value(0).toInt());
        }
        const auto found =
            rows(AreaAndPresetJoin + QStringLiteral(" WHERE AreaNames.AreaName = ? COLLATE NOCASE"
                                                    " AND PresetNames.PresetName = ? COLLATE NOCASE"),
                 {area, preset});
        if (found.isEmpty())
            return SendError(number);
        // The first match is recalled, and the recall sends no reply.
        m_services.goAreaPreset(found.first().value(0).toInt(), found.first().value(1).toInt());
        return {};
    }

    // Macros are tried first, so a macro named rooms? would take the place of the list request.
    const QString word = firstLineLower(text);
    if (!word.isEmpty() &&
        !column(QStringLiteral("SELECT Macro FROM Macros WHERE Macro = ? COLLATE NOCASE"), {word})
             .isEmpty()) {
        // The macro is run under the lower-cased name as typed, not under its stored spelling.
        m_services.runMacro(word);
        return {};
    }
    if (word == QLatin1String("rooms?") || word == QLatin1String("areas?"))
        return SendListofRooms(number);
    if (word == QLatin1String("macros?"))
        return SendListofMacros(number);
    return SendError(number);
}

QStringList SmsCommandLanguage::listTexts(const QStringList &names, bool endWithFullStop)
{
    // The heading is 18 characters including its CR, and the names follow in the same text.
    QStringList texts{QStringLiteral("Your Choices Are:") + CR};
    for (const QString &name : names) {
        const QString entry = name + QLatin1Char(',') + CR;
        // An entry that would push the text past 159 characters opens the next text, which has no
        // heading.
        if (texts.last().size() + entry.size() > MaxTextLength) {
            if (texts.size() == MaxTexts)
                break; // what does not fit in the last text is left out
            texts << entry;
        } else {
            texts.last() += entry;
        }
    }
    // Removes the comma and CR after the last name kept: the names Hall and Foyer give "Your
    // Choices Are:\rHall,\rFoyer".
    texts.last().chop(2);
    if (endWithFullStop)
        texts.last() += QLatin1Char('.');
    return texts;
}

QList<SmsReply> SmsCommandLanguage::SendListofRooms(const QString &number)
{
    // Only areas that have a preset named on are listed, in order of name.
    const QStringList names =
        column(QStringLiteral("SELECT AreaNames.AreaName FROM AreaNames INNER JOIN PresetNames"
                              " ON AreaNames.Area = PresetNames.Area"
                              " WHERE PresetNames.PresetName = 'on' COLLATE NOCASE"
                              " ORDER BY AreaNames.AreaName"));
    QList<SmsReply> replies;
    for (const QString &text : listTexts(names, false))
        replies << SmsReply{number, text, listPreview(text), 0, 10000};
    return replies;
}

QList<SmsReply> SmsCommandLanguage::SendListofMacros(const QString &number)
{
    // Macros come in the order they were stored, and the list ends with a full stop.
    const QStringList names = column(QStringLiteral("SELECT Macro FROM Macros ORDER BY rowid"));
    QList<SmsReply> replies;
    for (const QString &text : listTexts(names, true))
        replies << SmsReply{number, text, listPreview(text), 2000, 3000};
    return replies;
}

QList<SmsReply> SmsCommandLanguage::SendAreaStatus(const QString &number, int area)
{
    // An unset areaPreset callback counts the same as a preset not heard yet.
    const int preset = m_services.areaPreset ? m_services.areaPreset(area) : 0;
    const auto found =
        rows(AreaAndPresetJoin + QStringLiteral(" WHERE AreaNames.Area = ? AND PresetNames.Preset = ?"),
             {area, preset});
    // 0 means no preset has been reported; a preset with no name in the tables also counts as
    // unknown.
    if (preset == 0 || found.isEmpty())
        return {single(number, QStringLiteral("Status is currently unknown"))};
    return {single(number, found.first().value(2).toString() + QStringLiteral(" is currently set to ") +
                               found.first().value(3).toString())};
}

QList<SmsReply> SmsCommandLanguage::SendError(const QString &number)
{
    return {single(number, QStringLiteral("Invalid Command"))};
}
