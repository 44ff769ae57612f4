/*
 * Writes the settings tables that keep a single row: it looks up the lowest rowid and updates that
 * row, or inserts a row when the table has none, with every value bound as a parameter.
 */
#include "singlerowtable.h"

#include "boundsql.h"

#include <QSqlQuery>

namespace SingleRowTable {

bool write(const QSqlDatabase &db, const QString &table, const QStringList &columns,
           const QVariantList &values, QString *error)
{
    // Ordering by rowid picks the first row even when the table holds several; the other rows are
    // left untouched.
    QSqlQuery first = BoundSql::run(
        db, QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(table), {}, error);
    if (!first.isActive())
        return false;
    if (first.next()) {
        // Joining with " = ?, " and ending on the template's " = ?" gives, for columns a and b,
        // "UPDATE Config SET a = ?, b = ? WHERE rowid = ?".
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                .arg(table, columns.join(QStringLiteral(" = ?, ")));
        // The rowid goes last so that it binds to the WHERE placeholder after all the column
        // values.
        return BoundSql::run(db, sql, values + QVariantList{first.value(0)}, error).isActive();
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    return BoundSql::run(db, sql, values, error).isActive();
}

} // namespace SingleRowTable
