/*
 * Reads and writes button assignments and their multi-state rules through QSqlQuery on the
 * connection given at construction, with every value bound as a parameter. The readers
 * (assignment, macros, customCodes, rules) return an empty or default result when a query fails,
 * and fail() leaves the reason in m_lastError. The writers return false or Write::Failed instead.
 * save, remove and addRule each open a transaction on m_db and roll it back on any failed step, so
 * none of their writes is left half done. triggerText builds the text that rules() gives each rule
 * for the grid.
 */
#include "buttonassignments.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// An empty optional becomes a null QVariant typed Int, so the bound parameter is written as SQL
// NULL rather than as a number.
QVariant orNull(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}
} // namespace

// Returns false so writers can end with "return fail(...)". It is const, with m_lastError mutable,
// so the read-only queries can record their errors too.
bool ButtonAssignments::fail(const QString &error) const
{
    m_lastError = error;
    return false;
}

ButtonAssignments::Assignment ButtonAssignments::assignment(int buttonIndex) const
{
    Assignment result;
    QSqlQuery query(m_db);
    // The LEFT JOIN keeps a button whose Macro_ID is NULL or matches no macro; its macro then
    // reads as an empty string. If several rows share a ButtonIndex, the one with the lowest
    // Button_ID is taken.
    query.prepare(QStringLiteral("SELECT Buttons.Invisible, Buttons.Buttonlabel, Macros.Macro FROM Buttons"
                                 " LEFT JOIN Macros ON Buttons.Macro_ID = Macros.Macro_ID"
                                 " WHERE Buttons.ButtonIndex = ? ORDER BY Buttons.Button_ID LIMIT 1"));
    query.addBindValue(buttonIndex);
    // A failed query returns the default Assignment with exists false, which looks the same as a
    // missing row; only lastError() tells the two apart.
    if (!query.exec()) {
        fail(query.lastError().text());
        return result;
    }
    if (query.next()) {
        result.exists = true;
        // Any non-zero Invisible counts as hidden.
        result.invisible = query.value(0).toLongLong() != 0;
        result.label = query.value(1).toString();
        result.macro = query.value(2).toString();
    }
    return result;
}

QList<ButtonAssignments::MacroEntry> ButtonAssignments::macros() const
{
    QList<MacroEntry> result;
    QSqlQuery query(m_db);
    // A name stored under several IDs appears once with its largest ID. For example, "Lobby"
    // stored under IDs 3 and 7 gives one entry with id 7.
    if (!query.exec(
            QStringLiteral("SELECT Macro, MAX(Macro_ID) FROM Macros GROUP BY Macro ORDER BY Macro"))) {
        fail(query.lastError().text());
        return result;
    }
    while (query.next())
        result << MacroEntry{query.value(0).toString(), query.value(1).toLongLong()};
    return result;
}

QList<ButtonAssignments::CustomCode> ButtonAssignments::customCodes() const
{
    QList<CustomCode> result;
    QSqlQuery query(m_db);
    // NOCASE sorts without regard to case, so "door" and "Door" sit together.
    if (!query.exec(QStringLiteral("SELECT CustomCodeName, CustomCode_ID FROM CustomCodes ORDER BY "
                                   "CustomCodeName COLLATE NOCASE"))) {
        fail(query.lastError().text());
        return result;
    }
    while (query.next())
        result << CustomCode{query.value(0).toString(), query.value(1).toLongLong()};
    return result;
}

// Makes sure the row exists, then updates it, all in one transaction. error is overwritten after
// each step, so fail() gets the message of the step that stopped the chain. For example, hiding a
// button that has no row inserts it as shown and then sets Invisible to 1, which leaves its label
// and macro NULL.
bool ButtonAssignments::save(int buttonIndex, bool hide, const QString &label, std::optional<qint64> macroId)
{
    if (!m_db.transaction())
        return fail(m_db.lastError().text());
    QSqlQuery lookup(m_db);
    lookup.prepare(QStringLiteral("SELECT COUNT(*) FROM Buttons WHERE ButtonIndex = ?"));
    lookup.addBindValue(buttonIndex);
    // ok needs both a successful exec and a result row, and exists is only trusted when ok is
    // true.
    bool ok = lookup.exec() && lookup.next();
    QString error = lookup.lastError().text();
    const bool exists = ok && lookup.value(0).toInt() > 0;
    // Releases the SELECT before the INSERT or UPDATE runs on the same connection.
    lookup.finish();

    QSqlQuery write(m_db);
    if (ok && !exists) {
        ok = write.prepare(QStringLiteral("INSERT INTO Buttons (ButtonIndex, Invisible) VALUES (?, 0)"));
        write.addBindValue(buttonIndex);
        ok = ok && write.exec();
        error = write.lastError().text();
    }
    if (ok && hide) {
        ok = write.prepare(QStringLiteral("UPDATE Buttons SET Invisible = 1 WHERE ButtonIndex = ?"));
        write.addBindValue(buttonIndex);
        ok = ok && write.exec();
        error = write.lastError().text();
    } else if (ok) {
        // Without a macroId, Macro_ID is left out of the UPDATE, so the stored macro stays.
        ok = write.prepare(
            macroId ? QStringLiteral("UPDATE Buttons SET Invisible = 0, Buttonlabel = ?, Macro_ID = ?"
                                     " WHERE ButtonIndex = ?")
                    : QStringLiteral("UPDATE Buttons SET Invisible = 0, Buttonlabel = ?"
                                     " WHERE ButtonIndex = ?"));
        // The label is cut to LabelWidth characters: a 60-character label stores only its first
        // 50.
        write.addBindValue(label.left(LabelWidth));
        if (macroId)
            write.addBindValue(*macroId);
        write.addBindValue(buttonIndex);
        ok = ok && write.exec();
        error = write.lastError().text();
    }
    // A failed commit is handled like a failed statement: it is rolled back and reported.
    if (ok && !m_db.commit()) {
        ok = false;
        error = m_db.lastError().text();
    }
    if (!ok) {
        m_db.rollback();
        return fail(error);
    }
    return true;
}

bool ButtonAssignments::remove(int buttonIndex)
{
    if (!m_db.transaction())
        return fail(m_db.lastError().text());
    QSqlQuery buttons(m_db);
    buttons.prepare(QStringLiteral("DELETE FROM Buttons WHERE ButtonIndex = ?"));
    buttons.addBindValue(buttonIndex);
    QSqlQuery rules(m_db);
    rules.prepare(QStringLiteral("DELETE FROM ButtonMultiState WHERE ButtonIndex = ?"));
    rules.addBindValue(buttonIndex);
    // The checks short-circuit. If the Buttons delete fails, the rules delete does not run, and
    // the error comes from the first query whose lastError is valid, otherwise from the commit.
    // Deleting a button that has no rows is not an error.
    if (!buttons.exec() || !rules.exec() || !m_db.commit()) {
        const QString error = buttons.lastError().isValid() ? buttons.lastError().text()
                              : rules.lastError().isValid() ? rules.lastError().text()
                                                            : m_db.lastError().text();
        m_db.rollback();
        return fail(error);
    }
    return true;
}

// A null area marks a custom-code trigger. Area 5 "Lobby" with preset 3 "Evening" gives "Area
// 5(Lobby) to Preset3(Evening)". Without names, the same trigger gives "Area 5 to Preset 3".
QString ButtonAssignments::triggerText(const QVariant &area, const QString &areaName, const QVariant &preset,
                                       const QString &presetName, const QString &customCodeName)
{
    QString text;
    if (area.isNull())
        text = QStringLiteral("Custom Code: ") + customCodeName;
    else if (!areaName.isEmpty())
        text = QStringLiteral("Area %1(%2)").arg(area.toInt()).arg(areaName);
    else
        text = QStringLiteral("Area %1").arg(area.toInt());
    if (!preset.isNull()) {
        text += presetName.isEmpty() ? QStringLiteral(" to Preset %1").arg(preset.toInt())
                                     : QStringLiteral(" to Preset%1(%2)").arg(preset.toInt()).arg(presetName);
    }
    return text;
}

QList<ButtonAssignments::Rule> ButtonAssignments::rules(int buttonIndex) const
{
    QList<Rule> result;
    QSqlQuery query(m_db);
    // The subqueries take the first matching area and preset name, or NULL when there is none. The
    // LEFT JOINs keep rules whose macro or custom code has no row, showing empty text. Ordering by
    // ID lists the rules in the order they were added.
    query.prepare(
        QStringLiteral("SELECT r.ButtonMultiState_ID, r.Area, (SELECT AreaName FROM AreaNames WHERE "
                       "AreaNames.Area = r.Area LIMIT 1),"
                       " r.Preset, (SELECT PresetName FROM PresetNames WHERE PresetNames.Area = r.Area"
                       "  AND PresetNames.Preset = r.Preset LIMIT 1),"
                       " c.CustomCodeName, r.ButtonLabel, m.Macro, r.Colour"
                       " FROM ButtonMultiState r LEFT JOIN Macros m ON r.Macro_ID = m.Macro_ID"
                       " LEFT JOIN CustomCodes c ON r.CustomCode_ID = c.CustomCode_ID"
                       " WHERE r.ButtonIndex = ? ORDER BY r.ButtonMultiState_ID"));
    query.addBindValue(buttonIndex);
    if (!query.exec()) {
        fail(query.lastError().text());
        return result;
    }
    while (query.next()) {
        Rule rule;
        rule.id = query.value(0).toLongLong();
        rule.trigger = triggerText(query.value(1), query.value(2).toString(), query.value(3),
                                   query.value(4).toString(), query.value(5).toString());
        rule.label = query.value(6).toString();
        rule.macro = query.value(7).toString();
        // A NULL Colour is shown as the button-face colour.
        rule.colour = query.value(8).isNull() ? ButtonFace : query.value(8).toLongLong();
        result << rule;
    }
    return result;
}

ButtonAssignments::Write ButtonAssignments::addRule(int buttonIndex, const Trigger &trigger,
                                                    const QString &label, qint64 macroId, qint64 colour)
{
    // An incomplete trigger is refused before any transaction is opened.
    if (!trigger.isComplete())
        return Write::NoTrigger;
    // If both an area with a preset and a custom code are given, the area wins and the custom code
    // is not stored.
    const bool byArea = trigger.area && trigger.preset;
    if (!m_db.transaction()) {
        fail(m_db.lastError().text());
        return Write::Failed;
    }
    // A button has one rule per trigger: the same event listed twice is refused.
    QSqlQuery same(m_db);
    // Area triggers match on Area and Preset. Custom-code triggers match only among rows with a
    // NULL Area, which is what the INSERT below writes for them.
    same.prepare(
        byArea ? QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState WHERE ButtonIndex = ? AND Area = ?"
                                " AND Preset = ?")
               : QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState WHERE ButtonIndex = ?"
                                " AND Area IS NULL AND CustomCode_ID = ?"));
    same.addBindValue(buttonIndex);
    if (byArea) {
        same.addBindValue(*trigger.area);
        same.addBindValue(*trigger.preset);
    } else {
        same.addBindValue(*trigger.customCode);
    }
    if (!same.exec() || !same.next()) {
        fail(same.lastError().text());
        m_db.rollback();
        return Write::Failed;
    }
    // A duplicate rolls back the empty transaction and changes nothing.
    if (same.value(0).toInt() > 0) {
        m_db.rollback();
        return Write::Duplicate;
    }
    // Frees the COUNT query before the INSERT on the same connection.
    same.finish();
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO ButtonMultiState (ButtonIndex, Area, Preset, CustomCode_ID,"
                                  " ButtonLabel, Colour, Macro_ID) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(buttonIndex);
    // Each row stores exactly one kind of trigger. Area rows get a NULL CustomCode_ID, and
    // custom-code rows get NULL Area and Preset.
    insert.addBindValue(byArea ? orNull(trigger.area) : orNull(std::nullopt));
    insert.addBindValue(byArea ? orNull(trigger.preset) : orNull(std::nullopt));
    insert.addBindValue(byArea ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(*trigger.customCode));
    insert.addBindValue(label);
    insert.addBindValue(colour);
    insert.addBindValue(macroId);
    // The error comes from the INSERT if it failed, otherwise from the commit.
    if (!insert.exec() || !m_db.commit()) {
        fail(insert.lastError().isValid() ? insert.lastError().text() : m_db.lastError().text());
        m_db.rollback();
        return Write::Failed;
    }
    return Write::Done;
}

// A single DELETE with no transaction. The || returns true on success, otherwise fail()'s false.
// An ID that matches no row still returns true.
bool ButtonAssignments::deleteRule(qint64 ruleId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM ButtonMultiState WHERE ButtonMultiState_ID = ?"));
    query.addBindValue(ruleId);
    return query.exec() || fail(query.lastError().text());
}
