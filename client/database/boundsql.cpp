/*
 * Implements both helpers: run prepares a forward-only query, binds the values in order and
 * executes it; inTransaction brackets a callback between transaction() and commit(), rolling back
 * when either the callback or the commit fails.
 */
#include "boundsql.h"

#include <QSqlError>

namespace BoundSql {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return query;
    }
    if (error)
        *error = query.lastError().text();
    return query;
}

bool inTransaction(const QSqlDatabase &db, const std::function<bool()> &steps, QString *error)
{
    QSqlDatabase connection(db);
    if (!connection.transaction()) {
        if (error)
            *error = connection.lastError().text();
        return false;
    }
    if (steps() && connection.commit())
        return true;
    // A reason the steps already wrote into *error is kept; only an empty one is filled with the
    // connection's last error.
    if (error && error->isEmpty())
        *error = connection.lastError().text();
    connection.rollback();
    return false;
}

} // namespace BoundSql
