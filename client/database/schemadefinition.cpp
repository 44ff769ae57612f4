/*
 * Name lookups over a schema definition. Both compare names without regard to case, return the
 * first match, and return null when nothing matches.
 */
#include "schemadefinition.h"

const SchemaDefinition::Column *SchemaDefinition::Table::column(const QString &columnName) const
{
    for (const Column &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const SchemaDefinition::Table *SchemaDefinition::table(const QString &tableName) const
{
    for (const Table &t : tables) {
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}
