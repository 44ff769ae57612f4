#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The plan view's statements: prepared, every value bound, forward only.
namespace PlanSql {
// The executed query; *ok tells whether it ran.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool *ok);
// Runs a statement; false with the database's reason in *error.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error);
} // namespace PlanSql
