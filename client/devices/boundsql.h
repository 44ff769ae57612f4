#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

// The two things every store of the devices does with the configuration database: run one
// statement with bound values, and run a few of them as one transaction. On failure both return
// false with the database's reason in *error.
namespace BoundSql {

bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error);
// Runs steps inside a transaction: committed when they return true, rolled back otherwise.
bool inTransaction(const QSqlDatabase &db, const std::function<bool()> &steps, QString *error);

} // namespace BoundSql
