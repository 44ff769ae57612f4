#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The settings tables that hold one row (Config, Comms, Password, ProjectName).
namespace SingleRowTable {

// Sets the columns of the table's first row, or adds the row when the table has none. Column
// names come from the code, values are bound. False (and why) when the write failed.
bool write(const QSqlDatabase &db, const QString &table, const QStringList &columns,
           const QVariantList &values, QString *error);

} // namespace SingleRowTable
