/*
 * Builds a new SQLite file that holds the blank template of a schema. create runs fill inside one
 * transaction. On any failure it rolls back and deletes the file along with its -wal and -shm
 * companions, so a failed build leaves nothing at the path. fill creates the tables, the template
 * rows and the indexes that are not marked addedByUpgrade. insertRow is also used by the schema
 * upgrade.
 */
#include "databasetemplate.h"

#include "schemasql.h"
#include "sqlitedatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool fill(const SchemaDefinition &schema, QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    for (const SchemaDefinition::Table &table : schema.tables) {
        // Skipped here so that the schema upgrade adds it, just as it would on an old site.
        if (table.addedByUpgrade)
            continue;
        if (!query.exec(SchemaSql::createTable(schema, table, false))) {
            *error = QStringLiteral("table %1: %2").arg(table.name, query.lastError().text());
            return false;
        }
        // Template rows go in right after their own table is created.
        for (const QVariantMap &row : table.templateRows) {
            if (!DatabaseTemplate::insertRow(db, table.name, row, error))
                return false;
        }
    }
    for (const SchemaDefinition::Index &index : schema.indexes) {
        const SchemaDefinition::Table *table = schema.table(index.table);
        // An index is left out when the index or its table is added by the upgrade, or when its
        // table is not in the schema.
        if (index.addedByUpgrade || !table || table->addedByUpgrade)
            continue;
        if (!query.exec(SchemaSql::createIndex(index))) {
            *error = QStringLiteral("index %1: %2").arg(index.name, query.lastError().text());
            return false;
        }
    }
    return true;
}

} // namespace

bool DatabaseTemplate::create(const SchemaDefinition &schema, const QString &path, QString *error)
{
    // Refuses a path that already exists, so that the cleanup below can never remove a file this
    // call did not make.
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    bool ok = false;
    {
        // The SqliteDatabase lives only in this block, and the block ends before the files are
        // removed.
        SqliteDatabase file(path, SqliteDatabase::Mode::Create);
        if (!file.isOpen()) {
            *error = file.errorText();
        } else {
            QSqlDatabase db = file.db();
            ok = db.transaction() && fill(schema, db, error);
            if (ok && !db.commit()) {
                *error = db.lastError().text();
                ok = false;
            }
            if (!ok)
                db.rollback();
        }
    }
    if (!ok) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    return ok;
}

bool DatabaseTemplate::insertRow(QSqlDatabase &db, const QString &table, const QVariantMap &row,
                                 QString *error)
{
    QStringList columns;
    QStringList marks;
    // Columns and bound values both come from the same map in its key order, so each ? matches its
    // value. For example, {"Name": "x", "ID": 1} gives ("ID", "Name") bound to 1 and "x".
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << SchemaSql::quoted(it.key());
        marks << QStringLiteral("?");
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(SchemaSql::quoted(table), columns.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", "))));
    for (const QVariant &value : row)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = QStringLiteral("row of %1: %2").arg(table, query.lastError().text());
        return false;
    }
    return true;
}
