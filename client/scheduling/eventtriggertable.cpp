/*
 * Reads and writes the trigger table Events for the trigger editor, along with the macro, custom
 * code, area and preset lists it offers. Every statement is prepared with bound values. Any
 * failure records its reason through fail() for lastError(). The list readers share entries().
 * find() reads one trigger with the names of its macro and custom code. save() updates or inserts
 * a trigger inside one transaction, and remove() deletes one.
 */
#include "eventtriggertable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// An empty optional becomes a null QVariant of int type, which binds as SQL NULL. A set value
// binds as that number.
QVariant optionalNumber(const std::optional<int> &n)
{
    return n ? QVariant(*n) : QVariant(QMetaType::fromType<int>());
}

} // namespace

EventTriggerTable::EventTriggerTable(const QSqlDatabase &db) : m_db(db) {}

// Stores the reason for lastError() and returns false, so callers can end with return fail(...).
// It can be const because m_lastError is mutable, which lets the read methods record errors too.
bool EventTriggerTable::fail(const QString &reason) const
{
    m_lastError = reason;
    return false;
}

// Runs a query whose first column is text and whose second is an integer id. An invalid `bound`
// (the default) binds nothing. A failed query records its error and yields an empty list.
QList<EventTriggerTable::Entry> EventTriggerTable::entries(const QString &sql, const QVariant &bound) const
{
    QList<Entry> list;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    if (bound.isValid())
        query.addBindValue(bound);
    if (!query.exec()) {
        fail(query.lastError().text());
        return list;
    }
    while (query.next())
        list << Entry{query.value(0).toString(), query.value(1).toInt()};
    return list;
}

QStringList EventTriggerTable::eventNames() const
{
    QStringList names;
    // The constant 0 only fills the id slot of Entry; just the names are kept, in row order.
    for (const Entry &entry : entries(QStringLiteral("SELECT EventName, 0 FROM Events ORDER BY rowid")))
        names << entry.first;
    return names;
}

QList<EventTriggerTable::Entry> EventTriggerTable::macros() const
{
    return entries(QStringLiteral("SELECT Macro, Macro_ID FROM Macros ORDER BY Macro"));
}

QList<EventTriggerTable::Entry> EventTriggerTable::customCodes() const
{
    return entries(
        QStringLiteral("SELECT CustomCodeName, CustomCode_ID FROM CustomCodes ORDER BY CustomCodeName"));
}

QList<EventTriggerTable::Entry> EventTriggerTable::areaNames() const
{
    return entries(QStringLiteral("SELECT AreaName, Area FROM AreaNames ORDER BY Area"));
}

QList<EventTriggerTable::Entry> EventTriggerTable::presetNames(int area) const
{
    return entries(QStringLiteral("SELECT PresetName, Preset FROM PresetNames WHERE Area = ?"), area);
}

std::optional<EventTriggerTable::Shown> EventTriggerTable::find(const QString &name) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The left joins keep the trigger even when its custom code or macro row is missing; those
    // names then read as null and become empty strings. Among names that differ only in letter
    // case, the oldest row is read.
    query.prepare(QStringLiteral(
        "SELECT Events.Area, Events.Preset, Macros.Macro, CustomCodes.CustomCodeName"
        " FROM (Events LEFT JOIN CustomCodes ON Events.CustomCode_ID = CustomCodes.CustomCode_ID)"
        " LEFT JOIN Macros ON Macros.Macro_ID = Events.Macro_ID"
        " WHERE Events.EventName = ? COLLATE NOCASE ORDER BY Events.rowid LIMIT 1"));
    query.addBindValue(name);
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    // An unknown name gives nullopt without touching lastError(), unlike a failed query.
    if (!query.next())
        return std::nullopt;
    Shown shown;
    // An area without a preset is no area/preset trigger.
    if (!query.isNull(0) && !query.isNull(1)) {
        shown.Area = query.value(0).toInt();
        shown.Preset = query.value(1).toInt();
    }
    shown.Macro = query.value(2).toString();
    shown.CustomCodeName = query.value(3).toString();
    return shown;
}

bool EventTriggerTable::save(const Trigger &trigger)
{
    QSqlDatabase db = m_db;
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    // Only the oldest row whose name matches regardless of case is updated. EventName is rewritten
    // too, so the stored letter case follows the given one.
    query.prepare(QStringLiteral("UPDATE Events SET EventName = ?, Area = ?, Preset = ?, Macro_ID = ?,"
                                 " CustomCode_ID = ? WHERE rowid = (SELECT rowid FROM Events"
                                 " WHERE EventName = ? COLLATE NOCASE ORDER BY rowid LIMIT 1)"));
    const QVariantList values{trigger.EventName, optionalNumber(trigger.Area), optionalNumber(trigger.Preset),
                              trigger.Macro_ID, optionalNumber(trigger.CustomCode_ID)};
    for (const QVariant &v : values)
        query.addBindValue(v);
    // The sixth placeholder, the name in the WHERE clause, takes the given name again.
    query.addBindValue(trigger.EventName);
    bool ok = query.exec();
    // When no row matched, the same values are bound again for the insert after the new prepare.
    if (ok && query.numRowsAffected() == 0) {
        query.prepare(QStringLiteral(
            "INSERT INTO Events (EventName, Area, Preset, Macro_ID, CustomCode_ID) VALUES (?, ?, ?, ?, ?)"));
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok || !db.commit()) {
        // The reason comes from the failed statement, or from the commit when both statements
        // succeeded.
        const QString reason = ok ? db.lastError().text() : query.lastError().text();
        db.rollback();
        return fail(reason);
    }
    return true;
}

bool EventTriggerTable::remove(const QString &name)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM Events WHERE EventName = ? COLLATE NOCASE"));
    query.addBindValue(name);
    // Deletes every row whose name matches regardless of case. A failure records its reason, and
    // fail() makes the result false.
    return query.exec() || fail(query.lastError().text());
}
