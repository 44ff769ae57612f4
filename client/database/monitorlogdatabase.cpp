/*
 * Opens master/monitorlog.db under a fixed connection name, creating the file if it is absent. It
 * then runs the schema upgrade on every open, which adds whatever part of the monitor-log schema
 * is missing.
 */
#include "monitorlogdatabase.h"

#include "monitorlogschema.h"
#include "schemaupgrade.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

namespace MonitorLogDatabase {

QString path()
{
    return SiteFolder::path(QStringLiteral("master/monitorlog.db"));
}

bool open(QString *error)
{
    const QString file = path();
    SiteFolder::masterDir();
    QString reason;
    if (!SqliteDatabase::openNamed(ConnectionName, file, SqliteDatabase::Mode::Create, &reason)) {
        *error = QStringLiteral("The monitor-log database %1 cannot be opened: %2").arg(file, reason);
        return false;
    }
    SchemaUpgrade upgrade(MonitorLogSchema::definition());
    if (!upgrade.run(db(), &reason)) {
        // A failed upgrade closes the connection, so no connection stays registered on a file that
        // is not up to date.
        close();
        *error =
            QStringLiteral("The monitor-log database %1 cannot be brought up to date: %2").arg(file, reason);
        return false;
    }
    return true;
}

QSqlDatabase db()
{
    // Passing false returns the named connection without trying to open it.
    return QSqlDatabase::database(ConnectionName, false);
}

void close()
{
    SqliteDatabase::closeNamed(ConnectionName);
}

} // namespace MonitorLogDatabase
