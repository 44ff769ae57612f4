#include "databasefile.h"

#include "sqlitedatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>

namespace {

// Long enough to ride out another program's short write, short enough not to stall start-up.
constexpr int LockWaitMs = 250;

// A quick check for the live file at every start; the full check for a backup about to be put
// back, which is rare and must not bring back a file with damage the quick check overlooks.
enum class Check
{
    Quick,
    Full
};

QStringList tablesOf(QSqlDatabase db, QSqlError *error)
{
    QStringList names;
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *error = tables.lastError();
        return names;
    }
    while (tables.next())
        names << tables.value(0).toString();
    return names;
}

QStringList lacking(const QStringList &present, const QStringList &wanted)
{
    QStringList missing;
    for (const QString &table : wanted) {
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    return missing;
}

bool passesCheck(QSqlDatabase db, QSqlError *error, Check kind = Check::Quick)
{
    QSqlQuery check(db);
    const QString pragma =
        kind == Check::Quick ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check");
    if (!check.exec(pragma) || !check.next()) {
        *error = check.lastError();
        return false;
    }
    if (check.value(0).toString() != QLatin1String("ok"))
        return false;
    QSqlQuery tables(db);
    return tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")) &&
           tables.next() && tables.value(0).toLongLong() > 0;
}

DatabaseFile::Health healthOf(const QSqlError &error)
{
    return SqliteDatabase::isLockError(error) ? DatabaseFile::Health::Locked : DatabaseFile::Health::Damaged;
}

} // namespace

bool DatabaseFile::isReadOnly(const QString &path)
{
    const QFileInfo info(path);
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!(info.permissions() & anyWrite) || !info.isWritable());
}

DatabaseFile::Compaction DatabaseFile::compact(const QString &path, const QString &target)
{
    Compaction result;
    // A healthy file that only may not be written is no damage: it is never replaced.
    if (isReadOnly(path))
        return {Health::ReadOnly, PermissionDenied};
    {
        SqliteDatabase file(path, SqliteDatabase::Mode::Exclusive, LockWaitMs);
        if (!file.isOpen()) {
            const int code = file.resultCode();
            if (code == SqliteDatabase::ResultReadOnly)
                return {Health::ReadOnly, PermissionDenied};
            const bool locked = code == SqliteDatabase::ResultBusy || code == SqliteDatabase::ResultLocked;
            return {locked ? Health::Locked : Health::Damaged, locked ? InUse : NotADatabase};
        }
        QSqlError error;
        if (!passesCheck(file.db(), &error)) {
            result.health = error.isValid() ? healthOf(error) : Health::Damaged;
            result.failure = result.health == Health::Locked ? InUse : NotADatabase;
            return result;
        }
        if (QFileInfo::exists(target))
            return {Health::Sound, FileExists};
        QSqlQuery vacuum(file.db());
        vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
        vacuum.addBindValue(target);
        if (!vacuum.exec()) {
            const int code = SqliteDatabase::resultCode(vacuum.lastError());
            if (code == SqliteDatabase::ResultCorrupt || code == SqliteDatabase::ResultNotADatabase)
                result = {Health::Damaged, NotADatabase};
            else if (SqliteDatabase::isLockError(vacuum.lastError()))
                result = {Health::Locked, InUse};
            else
                result = {Health::Sound, PathAccess};
        }
    }
    // Closing the only connection folds the write-ahead log into the file and removes it; a log
    // that is still there belongs to a connection this program does not know of.
    if (result.failure == None && QFileInfo::exists(path + QStringLiteral("-wal")))
        result = {Health::Locked, InUse};
    if (result.failure != None && result.failure != FileExists)
        QFile::remove(target);
    return result;
}

int DatabaseFile::checkUsable(const QString &path, const QStringList &tables)
{
    if (!QFileInfo(path).isFile())
        return FileNotFound;
    SqliteDatabase file(path, SqliteDatabase::Mode::ReadOnly, LockWaitMs);
    if (!file.isOpen())
        return NotADatabase;
    QSqlError error;
    if (!passesCheck(file.db(), &error, Check::Full))
        return SqliteDatabase::isLockError(error) ? InUse : NotADatabase;
    // A sound database of another program (a recipe book, a copy of some other tool's file) is no
    // backup of this one: put back, it would stand in for the site with none of its contents.
    const QStringList present = tablesOf(file.db(), &error);
    if (error.isValid())
        return SqliteDatabase::isLockError(error) ? InUse : NotADatabase;
    return lacking(present, tables).isEmpty() ? None : NotADatabase;
}

QStringList DatabaseFile::missingTables(const QString &path, const QStringList &tables)
{
    if (!QFileInfo(path).isFile())
        return tables;
    SqliteDatabase file(path, SqliteDatabase::Mode::ReadOnly, LockWaitMs);
    QSqlError error;
    const QStringList present = file.isOpen() ? tablesOf(file.db(), &error) : QStringList();
    return lacking(present, tables);
}

int DatabaseFile::replaceWithCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.exists() ? PathAccess : FileNotFound;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return PermissionDenied;
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return PathAccess;
        }
        if (out.write(bytes) != bytes.size()) {
            out.cancelWriting();
            return PathAccess;
        }
    }
    // The old file's log must not be replayed into its replacement.
    removeLogFiles(target);
    return out.commit() ? None : PathAccess;
}

int DatabaseFile::renameOver(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source))
        return FileNotFound;
    removeLogFiles(target);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(source).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    return error ? PathAccess : None;
}

int DatabaseFile::remove(const QString &path)
{
    if (!QFileInfo::exists(path))
        return FileNotFound;
    return QFile::remove(path) ? None : PermissionDenied;
}

bool DatabaseFile::folderWritable(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

void DatabaseFile::removeLogFiles(const QString &path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}
