/*
 * Turns a schema definition into SQLite DDL text, passing every identifier through quoted.
 * createTable joins the column definitions with the table's foreign keys. columns and relationsOf
 * drop the parts marked addedByUpgrade unless withUpgrade is true, which lets the blank template
 * and the upgrade share one definition.
 */
#include "schemasql.h"

QString SchemaSql::quoted(const QString &identifier)
{
    QString text = identifier;
    // Embedded quotes are doubled, so a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString SchemaSql::columnDefinition(const SchemaDefinition::Column &column)
{
    using Type = SchemaDefinition::Type;
    QString sql = quoted(column.name);
    switch (column.type) {
    case Type::Key:
        // Returns at once, so required and defaultValue are never applied to a key column.
        return sql + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Type::Long:
    case Type::YesNo:
        sql += QStringLiteral(" INTEGER");
        break;
    case Type::Real:
        sql += QStringLiteral(" REAL");
        break;
    case Type::DateTime:
    case Type::Text:
        sql += QStringLiteral(" TEXT");
        break;
    case Type::Name:
        sql += QStringLiteral(" TEXT COLLATE NOCASE");
        break;
    }
    if (column.required) {
        sql += QStringLiteral(" NOT NULL");
        // Only Text and Name get the non-empty check; a required DateTime can still hold empty
        // text.
        if (column.type == Type::Text || column.type == Type::Name)
            sql += QStringLiteral(" CHECK (%1 <> '')").arg(quoted(column.name));
    }
    if (!column.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
    return sql;
}

QString SchemaSql::foreignKey(const SchemaDefinition::Relation &relation)
{
    QString sql = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                      .arg(quoted(relation.name), quoted(relation.childColumn), quoted(relation.parentTable),
                           quoted(relation.parentColumn));
    if (relation.cascadeUpdate)
        sql += QStringLiteral(" ON UPDATE CASCADE");
    if (relation.cascadeDelete)
        sql += QStringLiteral(" ON DELETE CASCADE");
    return sql;
}

QString SchemaSql::createTable(const SchemaDefinition &schema, const SchemaDefinition::Table &table,
                               bool withUpgrade)
{
    QStringList parts;
    for (const SchemaDefinition::Column &column : columns(table, withUpgrade))
        parts << columnDefinition(column);
    // Foreign keys follow all the column definitions, because SQLite takes table constraints only
    // after the columns.
    for (const SchemaDefinition::Relation &relation : relationsOf(schema, table.name, withUpgrade))
        parts << foreignKey(relation);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), parts.join(QStringLiteral(", ")));
}

QString SchemaSql::createIndex(const SchemaDefinition::Index &index)
{
    QStringList columns;
    for (const QString &column : index.columns)
        columns << quoted(column);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(index.name), quoted(index.table),
             columns.join(QStringLiteral(", ")));
}

QList<SchemaDefinition::Column> SchemaSql::columns(const SchemaDefinition::Table &table, bool withUpgrade)
{
    QList<SchemaDefinition::Column> result;
    for (const SchemaDefinition::Column &column : table.columns) {
        if (withUpgrade || !column.addedByUpgrade)
            result << column;
    }
    return result;
}

QList<SchemaDefinition::Relation> SchemaSql::relationsOf(const SchemaDefinition &schema,
                                                         const QString &childTable, bool withUpgrade)
{
    QList<SchemaDefinition::Relation> result;
    for (const SchemaDefinition::Relation &relation : schema.relations) {
        // Matches the child table without regard to case. Relations in which this table is only
        // the parent are not returned.
        if (relation.childTable.compare(childTable, Qt::CaseInsensitive) == 0 &&
            (withUpgrade || !relation.addedByUpgrade))
            result << relation;
    }
    return result;
}
