#pragma once

#include "schemadefinition.h"

#include <QSqlDatabase>
#include <QStringList>

// Brings an open database up to its schema definition in place, keeping every row: adds the
// tables, columns, indexes and relations it lacks, numbers Null sort orders by their keys and
// puts back the row of a one-row table. Each change is made only after the schema shows that it
// is missing, so running it again changes nothing. It stores no schema version.
class SchemaUpgrade
{
public:
    explicit SchemaUpgrade(const SchemaDefinition &schema, const QString &lockMessage = QString());

    // False when a table or column could not be added or a sort order could not be numbered:
    // the database is then not fit for use and *error says which and why. An up-to-date
    // database is only read. When another program holds the database, the run leaves it as it
    // is, notes the lock message and returns true.
    bool run(QSqlDatabase db, QString *error);

    // Texts for the operator from the last run: the lock message (once) when another program
    // held the database, and each index or relation that the rows in place did not allow.
    QStringList notices() const { return m_notices; }
    // What the last run changed, one line each.
    QStringList changes() const { return m_changes; }

    // The last run found tables or columns missing and could not add them, as another program
    // held the database: the database is not fit for use yet.
    bool leftUndone() const { return m_undone; }

private:
    bool isUpToDate(QSqlDatabase &db) const;
    bool addTablesAndColumns(QSqlDatabase &db, QString *error);
    bool numberNullKeys(QSqlDatabase &db, QString *error);
    void addIndexes(QSqlDatabase &db);
    void addRelations(QSqlDatabase &db);
    bool restoreOneRowTables(QSqlDatabase &db, QString *error);
    bool rebuildWithRelation(QSqlDatabase &db, const SchemaDefinition::Relation &relation, QString *failure,
                             bool *locked);
    void noteFailure(const QString &what, const QSqlError &error);
    void noteLocked();

    const SchemaDefinition &m_schema;
    QString m_lockMessage;
    QStringList m_notices;
    bool m_undone = false;
    QStringList m_changes;
};
