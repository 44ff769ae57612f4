#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The settings tables that hold one row (Config, Comms, Password, ProjectName) and the bound
// statements the configuration writes them with.
namespace SingleRowTable {

// Sets the columns of the table's first row, or adds the row when the table has none. Column
// names come from the code, values are bound. False (and why) when the write failed.
bool write(const QSqlDatabase &db, const QString &table, const QStringList &columns,
           const QVariantList &values, QString *error);

// Runs a statement with bound values; an inactive query (and why) when it failed.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error);

} // namespace SingleRowTable
