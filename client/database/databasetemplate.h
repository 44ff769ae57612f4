#pragma once

#include "schemadefinition.h"

#include <QSqlDatabase>

// The blank template of a database, made from its schema definition: every table, column, index
// and relation that is not added by the upgrade, and the template rows of those tables.
class DatabaseTemplate
{
public:
    // Creates the template as a new file at path. Fails (and leaves no file) when path exists
    // or a statement fails; *error then says why.
    static bool create(const SchemaDefinition &schema, const QString &path, QString *error);

    // Inserts one row given by column name, every value bound.
    static bool insertRow(QSqlDatabase &db, const QString &table, const QVariantMap &row, QString *error);
};
