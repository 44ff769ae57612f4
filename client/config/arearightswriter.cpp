/*
 * Changes the DoNotSendArea table of the area-rights SQLite file for a list of areas, all in one
 * transaction. Allowing deletes each area's row, and blocking inserts one row per area. Any
 * failure sets *error, rolls back where a transaction is open and returns false, so callers must
 * pass a non-null error.
 */
#include "arearightswriter.h"

#include "arearightsfile.h"
#include "sqlitedatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace AreaRightsWriter {

bool setAllowed(const QList<int> &areas, bool allowed, QString *error)
{
    // A missing file is reported before any attempt to open it.
    if (!QFileInfo(AreaRightsFile::path()).isFile()) {
        *error = QStringLiteral("The area-rights file %1 is missing").arg(AreaRightsFile::path());
        return false;
    }
    SqliteDatabase file(AreaRightsFile::path(), SqliteDatabase::Mode::ReadWrite);
    if (!file.isOpen()) {
        *error = QStringLiteral("The area-rights file %1 cannot be opened: %2")
                     .arg(AreaRightsFile::path(), file.errorText());
        return false;
    }
    QSqlDatabase db = file.db();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery write(db);
    // One statement is prepared and reused for every area in the list.
    write.prepare(allowed ? QStringLiteral("DELETE FROM DoNotSendArea WHERE Area = ?")
                          : QStringLiteral("INSERT INTO DoNotSendArea (Area) VALUES (?)"));
    for (int area : areas) {
        write.addBindValue(area);
        if (!write.exec()) {
            *error = QStringLiteral("The area-rights file %1 cannot be written: %2")
                         .arg(AreaRightsFile::path(), write.lastError().text());
            // Rolling back on the first failing area undoes the areas already written in this
            // call, so the file keeps its earlier rights.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace AreaRightsWriter
