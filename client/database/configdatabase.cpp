#include "configdatabase.h"

#include "configschema.h"
#include "databasetemplate.h"
#include "schemaupgrade.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QStringList lastNotices;
} // namespace

namespace ConfigDatabase {

QString path()
{
    return SiteFolder::path(QStringLiteral("master/vantorel.db"));
}

bool openAndUpgrade(QString *error)
{
    lastNotices.clear();
    const QString file = path();
    QString reason;
    if (!SqliteDatabase::openNamed(ConnectionName, file, SqliteDatabase::Mode::ReadWrite, &reason)) {
        *error = QStringLiteral("The configuration database %1 cannot be opened: %2").arg(file, reason);
        return false;
    }
    SchemaUpgrade upgrade(ConfigSchema::definition(), ConfigSchema::LockMessage);
    if (!upgrade.run(db(), &reason)) {
        close();
        *error = QStringLiteral("The configuration database %1 cannot be brought up to date: %2")
                     .arg(file, reason);
        return false;
    }
    lastNotices = upgrade.notices();
    // A database that still lacks tables or columns (another program held it) cannot serve:
    // the client would run on its initial settings and ignore the stored ones.
    QSqlDatabase database = db();
    if (upgrade.leftUndone()) {
        close();
        *error = QStringLiteral("The configuration database %1 cannot be brought up to date: %2")
                     .arg(file, lastNotices.isEmpty() ? QStringLiteral("tables or columns are missing")
                                                      : lastNotices.join(QStringLiteral(" ")));
        return false;
    }
    // Indexes of name columns are ordered by the Unicode-aware NOCASE of this suite (an index
    // written by another SQLite program follows the ASCII-only built-in).
    QSqlQuery reindex(database);
    if (!reindex.exec(QStringLiteral("REINDEX NOCASE")))
        lastNotices << QStringLiteral("The name indexes of %1 could not be rebuilt: %2")
                           .arg(file, reindex.lastError().text());
    return true;
}

QStringList upgradeNotices()
{
    return lastNotices;
}

QSqlDatabase db()
{
    return QSqlDatabase::database(ConnectionName, false);
}

void close()
{
    SqliteDatabase::closeNamed(ConnectionName);
}

void closeConnection()
{
    if (QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::database(ConnectionName, false).close();
}

bool createBlank(const QString &path, QString *error)
{
    if (!DatabaseTemplate::create(ConfigSchema::definition(), path, error))
        return false;
    bool ok = false;
    {
        SqliteDatabase file(path, SqliteDatabase::Mode::ReadWrite);
        SchemaUpgrade upgrade(ConfigSchema::definition(), ConfigSchema::LockMessage);
        if (!file.isOpen())
            *error = file.errorText();
        else
            ok = upgrade.run(file.db(), error);
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace ConfigDatabase
