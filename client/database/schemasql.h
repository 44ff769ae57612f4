#pragma once

#include "schemadefinition.h"

// The SQL text of a schema definition's tables and indexes. Identifiers come from the definition
// only and are always quoted (several columns are SQL words: Index, Left, Date, Level).
class SchemaSql
{
public:
    static QString quoted(const QString &identifier);
    static QString columnDefinition(const SchemaDefinition::Column &column);
    static QString foreignKey(const SchemaDefinition::Relation &relation);

    // CREATE TABLE for a table of the schema: with everything the upgrade adds, or only what the
    // blank template holds.
    static QString createTable(const SchemaDefinition &schema, const SchemaDefinition::Table &table,
                               bool withUpgrade);
    static QString createIndex(const SchemaDefinition::Index &index);

    static QList<SchemaDefinition::Column> columns(const SchemaDefinition::Table &table, bool withUpgrade);
    static QList<SchemaDefinition::Relation> relationsOf(const SchemaDefinition &schema,
                                                         const QString &childTable, bool withUpgrade);
};
