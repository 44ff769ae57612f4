/*
 * Prepares a statement, binds the values in order and executes it, reporting whether both steps
 * succeeded.
 */
#include "plansql.h"

#include <QSqlError>

namespace PlanSql {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool *ok)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    *ok = q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A failed prepare skips exec, so *ok stays false.
    if (*ok)
        *ok = q.exec();
    return q;
}

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    bool ok = false;
    const QSqlQuery q = run(db, sql, values, &ok);
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

} // namespace PlanSql
