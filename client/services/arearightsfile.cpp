/*
 * Reads the set of areas this PC must not send to from the DoNotSendArea table of an SQLite file
 * in the site folder, through a named Qt SQL connection that is opened read-only and then removed
 * again, so each call to load rebuilds the 256 flags from scratch.
 */
#include "arearightsfile.h"

#include "sitefolder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
const QString ConnectionName = QStringLiteral("AreaRights");
} // namespace

QString AreaRightsFile::path()
{
    return SiteFolder::path(QStringLiteral("winrights.db"));
}

void AreaRightsFile::load()
{
    // Reset first, so a reload that finds no file, cannot open it or cannot query it blocks
    // nothing and reports the file missing.
    m_blocked.fill(false);
    m_missing = true;
    // SQLite would create a missing file on open; a missing file is simply no rights file.
    if (!QFileInfo(path()).isFile())
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
        db.setDatabaseName(path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT Area FROM DoNotSendArea"))) {
                // Set only once the query runs: a file that opens but lacks the table still counts
                // as missing.
                m_missing = false;
                while (query.next()) {
                    bool ok = false;
                    const int area = query.value(0).toInt(&ok);
                    if (ok && area >= 0 && area <= 255)
                        m_blocked[std::size_t(area)] = true;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}
