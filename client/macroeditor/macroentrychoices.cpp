/*
 * Runs fixed SELECTs on the configuration database and turns the rows into Named or Numbered
 * lists, or into one EmailStore::Email. Query failures are not reported: a failed exec leaves no
 * rows to read, so the result is an empty list or nothing.
 */
#include "macroentrychoices.h"

#include <QSqlQuery>
#include <QVariant>

// Expects the name in column 0 and the id in column 1, the reverse of Named's field order. Every
// query passed here selects in that order.
QList<MacroEntryChoices::Named> MacroEntryChoices::named(const QString &sql) const
{
    QList<Named> list;
    QSqlQuery q(m_db);
    q.exec(sql);
    while (q.next())
        list.append({q.value(1).toLongLong(), q.value(0).toString()});
    return list;
}

// Binds the values in order to the ? placeholders. Expects the number in column 0 and the name in
// column 1.
QList<MacroEntryChoices::Numbered> MacroEntryChoices::numbered(const QString &sql,
                                                               const QVariantList &values) const
{
    QList<Numbered> list;
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &value : values)
        q.addBindValue(value);
    q.exec();
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

QList<MacroEntryChoices::Numbered> MacroEntryChoices::areaNames() const
{
    return numbered(QStringLiteral("SELECT Area, AreaName FROM AreaNames ORDER BY Area"), {});
}

QList<MacroEntryChoices::Numbered> MacroEntryChoices::presetNames(int area) const
{
    return numbered(QStringLiteral("SELECT Preset, PresetName FROM PresetNames WHERE Area = ?"), {area});
}

QList<MacroEntryChoices::Numbered> MacroEntryChoices::channelNames(int area) const
{
    return numbered(QStringLiteral("SELECT Channel, Channelname FROM AreaChannels WHERE Area = ?"), {area});
}

QList<MacroEntryChoices::Named> MacroEntryChoices::macros() const
{
    // Only this list is sorted, by name with case ignored. Custom codes and e-mails come in
    // whatever order the database returns them.
    return named(QStringLiteral("SELECT Macro, Macro_ID FROM Macros ORDER BY Macro COLLATE NOCASE"));
}

QList<MacroEntryChoices::Named> MacroEntryChoices::customCodes() const
{
    return named(QStringLiteral("SELECT CustomCodeName, CustomCode_ID FROM CustomCodes"));
}

QList<MacroEntryChoices::Named> MacroEntryChoices::emails() const
{
    return named(QStringLiteral("SELECT EmailName, Email_ID FROM Emails"));
}

QList<MacroEntryChoices::Named> MacroEntryChoices::rollCallNames() const
{
    // Roll call lines store the name, so every row carries id 0. Grouping with case ignored lists
    // "Hall" and "HALL" once.
    return named(QStringLiteral("SELECT RollCallName, 0 FROM RollCall GROUP BY RollCallName COLLATE NOCASE"));
}

std::optional<EmailStore::Email> MacroEntryChoices::email(qint64 id) const
{
    // Only the three texts are read; the returned e-mail's name stays empty and its id is the one
    // asked for.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Receipients, Subject, Message FROM Emails WHERE Email_ID = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    EmailStore::Email e;
    e.id = id;
    e.recipients = q.value(0).toString();
    e.subject = q.value(1).toString();
    e.message = q.value(2).toString();
    return e;
}
