/*
 * Turns a failed SQLite statement into a short sentence for an operator. The SQLite primary result
 * code behind the Qt error picks a fixed sentence, and any other code falls back to the database's
 * own text.
 */
#include "sqliteerrortext.h"

#include "sqlitedatabase.h"

#include <QSqlError>

namespace {

// SQLite primary result codes not named by SqliteDatabase.
constexpr int ResultPermission = 3;
constexpr int ResultNoMemory = 7;
constexpr int ResultIoError = 10;
constexpr int ResultFull = 13;

} // namespace

QString SqliteErrorText::plain(const QSqlError &error)
{
    // Read-only and permission failures share one sentence, as do corrupt and not-a-database, and
    // busy and locked.
    switch (SqliteDatabase::resultCode(error)) {
    case ResultFull:
        return QStringLiteral("the disk is full");
    case ResultIoError:
        return QStringLiteral("the disk could not be read or written");
    case SqliteDatabase::ResultCantOpen:
        return QStringLiteral("the file could not be opened");
    case SqliteDatabase::ResultReadOnly:
    case ResultPermission:
        return QStringLiteral("the file may not be written");
    case SqliteDatabase::ResultCorrupt:
    case SqliteDatabase::ResultNotADatabase:
        return QStringLiteral("the file is damaged or is no database");
    case SqliteDatabase::ResultBusy:
    case SqliteDatabase::ResultLocked:
        return QStringLiteral("another program holds the file");
    case ResultNoMemory:
        return QStringLiteral("the computer ran out of memory");
    default:
        break;
    }
    // SQLite's own message comes first; the Qt text is used only when that message is blank after
    // trimming.
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}
