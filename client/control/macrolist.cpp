/*
 * Reads and writes the Macros table through the shared connection: the distinct macro names, and
 * the Enabled flag of a macro picked by its name. A failed query leaves its error text in
 * m_lastError; a successful call does not clear an earlier text.
 */
#include "macrolist.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList MacroList::names() const
{
    QStringList result;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT Macro FROM Macros GROUP BY Macro ORDER BY Macro"))) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result << query.value(0).toString();
    return result;
}

std::optional<bool> MacroList::enabled(const QString &macro) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Enabled FROM Macros WHERE Macro = ? LIMIT 1"));
    query.addBindValue(macro);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    // A query that runs but finds no row also gives nothing, and in that case m_lastError keeps
    // whatever it held before.
    if (!query.next())
        return std::nullopt;
    return query.value(0).toInt() != 0;
}

bool MacroList::setEnabled(const QString &macro, bool on)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE Macros SET Enabled = ? WHERE Macro = ?"));
    query.addBindValue(on ? 1 : 0);
    query.addBindValue(macro);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    // No matching row means nothing was updated, so the call reports false even though no error
    // occurred and m_lastError is untouched.
    return query.numRowsAffected() > 0;
}
