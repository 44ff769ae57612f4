#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The tables of one database as data: what the blank template creates, and what the schema
// upgrade checks and adds on every start. Parts marked addedByUpgrade are left out of the blank
// template, so that a fresh site goes through the same upgrade as an old one.
struct SchemaDefinition
{
    enum class Type
    {
        Key,      // INTEGER PRIMARY KEY AUTOINCREMENT: a deleted key is never handed out again
        Long,     // whole number
        Real,     // number with fractions
        YesNo,    // 0 or 1; any non-zero value reads as true
        DateTime, // ISO 8601 text ("yyyy-MM-ddTHH:mm:ss", or "yyyy-MM-dd" for a date alone)
        Text,     // text compared letter case counting
        Name,     // text looked up by name: compared without regard to case
    };

    struct Column
    {
        Column(const QString &columnName, Type columnType, const QString &defaultSql = QString())
            : name(columnName), type(columnType), defaultValue(defaultSql)
        {
        }

        QString name;
        Type type = Type::Text;
        QString defaultValue;        // an SQL literal, empty for none
        bool addedByUpgrade = false; // missing from the blank template
        bool required = false;       // NOT NULL and, for text, not empty
        bool nullTakesKey = false;   // the upgrade sets a Null value to the row's own key
    };

    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
        bool unique = false;
        bool addedByUpgrade = false;
    };

    // An enforced relation: each value of childTable.childColumn names a row of parentTable.
    struct Relation
    {
        QString name;
        QString parentTable;
        QString parentColumn;
        QString childTable;
        QString childColumn;
        bool cascadeUpdate = false;
        bool cascadeDelete = false;
        bool addedByUpgrade = false;
    };

    struct Table
    {
        QString name;
        QList<Column> columns;
        bool addedByUpgrade = false;
        // Rows the blank template holds (values by column name).
        QList<QVariantMap> templateRows;
        // A table that holds exactly one row: the upgrade puts templateRows back when it is empty.
        bool keepOneRow = false;

        const Column *column(const QString &columnName) const;
    };

    QList<Table> tables;
    QList<Index> indexes;
    QList<Relation> relations;

    const Table *table(const QString &tableName) const;
};
