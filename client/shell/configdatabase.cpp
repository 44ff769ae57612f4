/*
 * Opens the configuration database under the connection name MainDb and runs the schema upgrade on
 * it, keeping the upgrade's notices in a file-scope list for upgradeNotices. createBlank makes a
 * new file from the schema template and upgrades it through its own short-lived SqliteDatabase,
 * removing the file again if either step fails.
 */
#include "configdatabase.h"

#include "configschema.h"
#include "databasetemplate.h"
#include "schemaupgrade.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QFile>

namespace {
// Cleared at the start of every openAndUpgrade, so after a failed open upgradeNotices returns an
// empty list.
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
        // Closes the connection again before reporting, so a failed upgrade does not leave MainDb
        // open.
        close();
        *error = QStringLiteral("The configuration database %1 cannot be brought up to date: %2")
                     .arg(file, reason);
        return false;
    }
    lastNotices = upgrade.notices();
    return true;
}

QStringList upgradeNotices()
{
    return lastNotices;
}

QSqlDatabase db()
{
    // The second argument false returns the connection as it stands without trying to open it.
    return QSqlDatabase::database(ConnectionName, false);
}

void close()
{
    SqliteDatabase::closeNamed(ConnectionName);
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
