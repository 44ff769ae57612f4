#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// How the client's stores speak to their databases: one statement at a time, prepared, every value
// bound (no SQL is built from values), read forward only; and a few statements as one transaction.
// A failure leaves the database's reason in *error (when given) and nothing else there, so a caller
// can tell "failed" from "found nothing" by an empty error.
namespace BoundSql {

// Runs sql with values bound in order. The query is active when it ran; when it could not be
// prepared it is not run at all, and lastError() and *error hold why.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
              QString *error = nullptr);
// Runs steps inside a transaction: committed when they return true, rolled back otherwise.
bool inTransaction(const QSqlDatabase &db, const std::function<bool()> &steps, QString *error);

} // namespace BoundSql
