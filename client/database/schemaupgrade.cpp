/*
 * Brings an existing SQLite database up to a schema definition. run first calls isUpToDate, which
 * only reads. If work is needed, run adds missing tables and columns and numbers Null keys, all in
 * one BEGIN IMMEDIATE transaction that succeeds or fails as a whole. After the commit it adds
 * indexes and relations one by one, recording their failures as notices, and then refills empty
 * one-row tables. m_changes lists what was done, m_notices lists what could not be done, and
 * m_undone tells whether a lock stopped the upgrade.
 */
#include "schemaupgrade.h"

#include "databasetemplate.h"
#include "schemasql.h"
#include "sqlitedatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

bool schemaObjectExists(QSqlDatabase &db, const QString &type, const QString &name)
{
    QSqlQuery query(db);
    // COLLATE NOCASE matches the name without regard to case, as the SchemaDefinition lookups do.
    query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"));
    query.addBindValue(type);
    query.addBindValue(name);
    return query.exec() && query.next();
}

QStringList columnNames(QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    // An unknown table yields no rows, so every one of its columns reads as missing.
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

bool hasRelation(QSqlDatabase &db, const SchemaDefinition::Relation &relation)
{
    QSqlQuery query(db);
    // A relation counts as present only when its parent table, child column and parent column all
    // match one foreign key of the child table. Its name and cascade flags are not compared.
    query.prepare(QStringLiteral("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?)"));
    query.addBindValue(relation.childTable);
    if (!query.exec())
        return false;
    while (query.next()) {
        if (query.value(0).toString().compare(relation.parentTable, Qt::CaseInsensitive) == 0 &&
            query.value(1).toString().compare(relation.childColumn, Qt::CaseInsensitive) == 0 &&
            query.value(2).toString().compare(relation.parentColumn, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Success is returned as a default QSqlError, whose isValid is false.
QSqlError execError(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return QSqlError();
    return query.lastError();
}

} // namespace

SchemaUpgrade::SchemaUpgrade(const SchemaDefinition &schema, const QString &lockMessage)
    : m_schema(schema), m_lockMessage(lockMessage)
{
}

bool SchemaUpgrade::run(QSqlDatabase db, QString *error)
{
    // Clears the results of any earlier run, so one instance can run again.
    m_notices.clear();
    m_changes.clear();
    m_undone = false;
    if (isUpToDate(db))
        return true;

    // Tables, columns and sort orders change together or not at all.
    const QSqlError begin = execError(db, QStringLiteral("BEGIN IMMEDIATE"));
    if (SqliteDatabase::isLockError(begin)) {
        // A locked file is not an error: run returns true with m_undone set and a notice, and the
        // schema stays as it is.
        noteLocked();
        m_undone = true;
        return true;
    }
    if (begin.isValid()) {
        *error = begin.text();
        return false;
    }
    // Either failure rolls back every table and column added so far.
    if (!addTablesAndColumns(db, error) || !numberNullKeys(db, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    // These run outside the transaction, so each index and relation succeeds or fails on its own,
    // and a failure only adds a notice.
    addIndexes(db);
    addRelations(db);
    // After the commit, only this step can make run fail, and by then the tables and columns are
    // already committed.
    return restoreOneRowTables(db, error);
}

bool SchemaUpgrade::isUpToDate(QSqlDatabase &db) const
{
    for (const SchemaDefinition::Table &table : m_schema.tables) {
        if (!schemaObjectExists(db, QStringLiteral("table"), table.name))
            return false;
        const QStringList present = columnNames(db, table.name);
        for (const SchemaDefinition::Column &column : table.columns) {
            if (!present.contains(column.name, Qt::CaseInsensitive))
                return false;
            // A column whose Nulls the upgrade numbers counts as out of date while any Null
            // remains, and also when the query fails.
            if (column.nullTakesKey) {
                QSqlQuery query(db);
                if (!query.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                                    .arg(SchemaSql::quoted(table.name), SchemaSql::quoted(column.name))) ||
                    query.next())
                    return false;
            }
        }
        // A keepOneRow table that is empty, or that cannot be read, starts the upgrade so that
        // restoreOneRowTables can refill it.
        if (table.keepOneRow) {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(SchemaSql::quoted(table.name))) ||
                !query.next())
                return false;
        }
    }
    for (const SchemaDefinition::Index &index : m_schema.indexes) {
        if (!schemaObjectExists(db, QStringLiteral("index"), index.name))
            return false;
    }
    for (const SchemaDefinition::Relation &relation : m_schema.relations) {
        if (!hasRelation(db, relation))
            return false;
    }
    return true;
}

bool SchemaUpgrade::addTablesAndColumns(QSqlDatabase &db, QString *error)
{
    for (const SchemaDefinition::Table &table : m_schema.tables) {
        if (!schemaObjectExists(db, QStringLiteral("table"), table.name)) {
            // A missing table is created whole, with its upgrade parts and relations, so its
            // columns need no further check.
            const QSqlError failure = execError(db, SchemaSql::createTable(m_schema, table, true));
            if (failure.isValid()) {
                *error =
                    QStringLiteral("The table %1 could not be created: %2").arg(table.name, failure.text());
                return false;
            }
            m_changes << QStringLiteral("Created table %1").arg(table.name);
            continue;
        }
        const QStringList present = columnNames(db, table.name);
        for (const SchemaDefinition::Column &column : table.columns) {
            if (present.contains(column.name, Qt::CaseInsensitive))
                continue;
            SchemaDefinition::Column added = column;
            // A key can only come with the table; a column added later is a plain number.
            if (added.type == SchemaDefinition::Type::Key)
                added.type = SchemaDefinition::Type::Long;
            const QSqlError failure =
                execError(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                  .arg(SchemaSql::quoted(table.name), SchemaSql::columnDefinition(added)));
            if (failure.isValid()) {
                *error = QStringLiteral("The column %1 of table %2 could not be added: %3")
                             .arg(column.name, table.name, failure.text());
                return false;
            }
            m_changes << QStringLiteral("Added column %1.%2").arg(table.name, column.name);
        }
    }
    return true;
}

bool SchemaUpgrade::numberNullKeys(QSqlDatabase &db, QString *error)
{
    for (const SchemaDefinition::Table &table : m_schema.tables) {
        // Only a table that has a Key column can number its Nulls, and the first Key column is the
        // one used.
        const auto key = std::find_if(table.columns.cbegin(), table.columns.cend(),
                                      [](const auto &c) { return c.type == SchemaDefinition::Type::Key; });
        if (key == table.columns.cend())
            continue;
        for (const SchemaDefinition::Column &column : table.columns) {
            // Column names are read again for each column, so a column added earlier in this
            // transaction is found.
            if (!column.nullTakesKey ||
                !columnNames(db, table.name).contains(column.name, Qt::CaseInsensitive))
                continue;
            QSqlQuery query(db);
            // Each Null takes its own row's key: a row with ID 7 and a Null value gets 7. Rows
            // that already hold a value are left alone.
            if (!query.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                                .arg(SchemaSql::quoted(table.name), SchemaSql::quoted(column.name),
                                     SchemaSql::quoted(key->name)))) {
                *error = QStringLiteral("The column %1 of table %2 could not be numbered: %3")
                             .arg(column.name, table.name, query.lastError().text());
                return false;
            }
            if (query.numRowsAffected() > 0)
                m_changes << QStringLiteral("Numbered %1 rows of %2.%3")
                                 .arg(query.numRowsAffected())
                                 .arg(table.name, column.name);
        }
    }
    return true;
}

void SchemaUpgrade::addIndexes(QSqlDatabase &db)
{
    for (const SchemaDefinition::Index &index : m_schema.indexes) {
        // An index whose table is absent is skipped without a notice. An existing index is kept by
        // name even if its columns differ.
        if (schemaObjectExists(db, QStringLiteral("index"), index.name) ||
            !schemaObjectExists(db, QStringLiteral("table"), index.table))
            continue;
        const QSqlError failure = execError(db, SchemaSql::createIndex(index));
        if (failure.isValid())
            noteFailure(QStringLiteral("The index %1 of table %2").arg(index.name, index.table), failure);
        else
            m_changes << QStringLiteral("Created index %1").arg(index.name);
    }
}

void SchemaUpgrade::addRelations(QSqlDatabase &db)
{
    for (const SchemaDefinition::Relation &relation : m_schema.relations) {
        // Skipped when the child table is absent or the relation is already there; the parent
        // table is not checked here.
        if (!schemaObjectExists(db, QStringLiteral("table"), relation.childTable) ||
            hasRelation(db, relation))
            continue;
        QString failure;
        bool locked = false;
        if (rebuildWithRelation(db, relation, &failure, &locked)) {
            m_changes << QStringLiteral("Added relation %1").arg(relation.name);
        } else if (locked) {
            noteLocked();
        } else {
            m_notices << QStringLiteral("The relation %1 between %2 and %3 could not be added: %4")
                             .arg(relation.name, relation.parentTable, relation.childTable, failure);
        }
    }
}

// SQLite adds a foreign key to an existing table only by making the table anew: the rows move to
// a copy that carries the relation, keys included, all inside one transaction. The counter of the
// table's keys is carried over too, so that a key deleted before the rebuild is never reused.
bool SchemaUpgrade::rebuildWithRelation(QSqlDatabase &db, const SchemaDefinition::Relation &relation,
                                        QString *failure, bool *locked)
{
    const QString table = relation.childTable;
    const QString copy = table + QStringLiteral("_rebuild");
    QSqlError error = execError(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    if (!error.isValid() && !db.transaction())
        error = db.lastError();

    // Once any step has failed, every later step is skipped and returns an empty query whose
    // next() is false. That lets one error check after the chain cover all of it.
    auto step = [&](const QString &sql, const QVariantList &values = {}) {
        if (error.isValid())
            return QSqlQuery();
        QSqlQuery query(db);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            error = query.lastError();
        return query;
    };

    QString tableSql;
    QStringList indexSql;
    QVariant sequence;
    {
        QSqlQuery query =
            step(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
        if (query.next())
            tableSql = query.value(0).toString();
        // The index SQL is saved because dropping the table drops its indexes. Indexes whose sql
        // is Null come from the table's own constraints and return with the table definition.
        query = step(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"
                                    " AND sql IS NOT NULL"),
                     {table});
        while (query.next())
            indexSql << query.value(0).toString();
        query = step(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
        if (query.next())
            sequence = query.value(0);
    }
    // The text between the first "(" and the last ")" is the table's list of columns and
    // constraints.
    const qsizetype open = tableSql.indexOf(QLatin1Char('('));
    const qsizetype close = tableSql.lastIndexOf(QLatin1Char(')'));
    if (!error.isValid() && (open < 0 || close < open))
        *failure = QStringLiteral("the definition of %1 cannot be read").arg(table);

    if (failure->isEmpty()) {
        step(QStringLiteral("DROP TABLE IF EXISTS %1").arg(SchemaSql::quoted(copy)));
        // mid keeps the "(" but not the closing ")", so the relation becomes one more constraint.
        // For example, CREATE TABLE "T" ("ID" INTEGER, "P" INTEGER) turns into CREATE TABLE
        // "T_rebuild" ("ID" INTEGER, "P" INTEGER, CONSTRAINT ...).
        step(QStringLiteral("CREATE TABLE %1 %2, %3)")
                 .arg(SchemaSql::quoted(copy), tableSql.mid(open, close - open),
                      SchemaSql::foreignKey(relation)));
        // SELECT * copies the columns by position, which lines up because the copy keeps the
        // original column list.
        step(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                 .arg(SchemaSql::quoted(copy), SchemaSql::quoted(table)));
        step(QStringLiteral("DROP TABLE %1").arg(SchemaSql::quoted(table)));
        step(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                 .arg(SchemaSql::quoted(copy), SchemaSql::quoted(table)));
        // The indexes are recreated after the rename, so their saved SQL, which names the original
        // table, finds it.
        for (const QString &sql : std::as_const(indexSql))
            step(sql);
        if (sequence.isValid()) {
            // Any entry already under the table's name is removed first, so the saved counter ends
            // up as the only row for the table.
            step(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
            step(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, sequence});
        }
        // Counts rows of the rebuilt table whose value names no parent row. Any such row fails the
        // rebuild, and everything is rolled back.
        QSqlQuery check = step(QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {table});
        if (!error.isValid() && check.next() && check.value(0).toLongLong() > 0)
            *failure = QStringLiteral("%1 rows of %2 name no row of %3")
                           .arg(check.value(0).toLongLong())
                           .arg(table, relation.parentTable);
    }

    const bool ok = !error.isValid() && failure->isEmpty();
    if (ok && !db.commit())
        error = db.lastError();
    // Rolls back on every failure, including a failed commit.
    if (!ok || error.isValid())
        db.rollback();
    // Foreign keys are turned back on whatever the outcome.
    execError(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    if (error.isValid()) {
        *locked = SqliteDatabase::isLockError(error);
        *failure = error.text();
        return false;
    }
    return failure->isEmpty();
}

bool SchemaUpgrade::restoreOneRowTables(QSqlDatabase &db, QString *error)
{
    for (const SchemaDefinition::Table &table : m_schema.tables) {
        // Only keepOneRow tables that have template rows and exist are considered, and a table
        // that holds any row is left alone.
        if (!table.keepOneRow || table.templateRows.isEmpty() ||
            !schemaObjectExists(db, QStringLiteral("table"), table.name))
            continue;
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(SchemaSql::quoted(table.name))) ||
            !query.next() || query.value(0).toLongLong() > 0)
            continue;
        QString failure;
        // Only the first template row is written back.
        if (!DatabaseTemplate::insertRow(db, table.name, table.templateRows.first(), &failure)) {
            *error = QStringLiteral("The row of table %1 could not be written: %2").arg(table.name, failure);
            return false;
        }
        m_changes << QStringLiteral("Wrote the row of %1").arg(table.name);
    }
    return true;
}

void SchemaUpgrade::noteFailure(const QString &what, const QSqlError &error)
{
    // A lock failure becomes the single lock notice instead of a notice for each object.
    if (SqliteDatabase::isLockError(error))
        noteLocked();
    else
        m_notices << QStringLiteral("%1 could not be made: %2").arg(what, error.text());
}

void SchemaUpgrade::noteLocked()
{
    const QString text = m_lockMessage.isEmpty()
                             ? QStringLiteral("The database is locked by another program.")
                             : m_lockMessage;
    // The lock notice is added at most once per run, however many steps run into the lock.
    if (!m_notices.contains(text))
        m_notices << text;
}
