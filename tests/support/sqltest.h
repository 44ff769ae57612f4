#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Statements with bound values for the database tests.
namespace SqlTest {

inline QSqlQuery run(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.exec();
    return query;
}

inline bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    return run(db, sql, values).isActive();
}

// The first column of the first row; invalid when the statement failed or found no row.
inline QVariant value(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = run(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

// value() as a number; -1 when there is none.
inline qint64 number(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    const QVariant v = value(db, sql, values);
    return v.isValid() ? v.toLongLong() : -1;
}

// The key of the row an INSERT added; -1 when it failed.
inline qint64 insert(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = run(db, sql, values);
    return query.isActive() ? query.lastInsertId().toLongLong() : -1;
}

} // namespace SqlTest
