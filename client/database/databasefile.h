#pragma once

#include <QString>
#include <QStringList>

// The file operations of the start-up maintenance on a database file. Each answers a failure
// number in the style of the maintenance's debug lines, 0 for success.
class DatabaseFile
{
public:
    enum Failure : int
    {
        None = 0,
        FileNotFound = 53,
        FileExists = 58,
        PermissionDenied = 70,
        PathAccess = 75,    // a copy or rename that the file system refused
        InUse = 3045,       // another program holds the database
        NotADatabase = 3049 // no database, one that fails its check, or one of another program
    };

    enum class Health
    {
        Sound,    // opens with exclusive access and passes its check
        Locked,   // another connection holds it: it must be left alone
        Damaged,  // cannot be opened, or fails its check
        ReadOnly, // the file may not be written: it must be left alone (it is no damage)
    };

    struct Compaction
    {
        Health health = Health::Sound;
        int failure = None; // None when the compacted copy was written
    };

    // Writes a compacted copy of the database at path to target (which must not exist), after
    // making sure that no other connection holds it and that it passes PRAGMA quick_check.
    // The database itself is not changed.
    static Compaction compact(const QString &path, const QString &target);

    // None when the file is a database of this system: it opens read-only, passes PRAGMA
    // integrity_check and holds every one of the tables (compared without regard to case).
    static int checkUsable(const QString &path, const QStringList &tables);
    // The tables of the database at path that it lacks (all of them when it cannot be read).
    static QStringList missingTables(const QString &path, const QStringList &tables);

    // Replaces target by a copy of source in one step (a new file renamed over it), dropping the
    // write-ahead log files left by the file it replaces.
    static int replaceWithCopy(const QString &source, const QString &target);
    // Renames source over target in one step.
    static int renameOver(const QString &source, const QString &target);
    static int remove(const QString &path);
    // Whether the file's permissions forbid writing it (no write bit, or not writable by this user).
    static bool isReadOnly(const QString &path);
    // Whether the folder of path lets files be created and removed.
    static bool folderWritable(const QString &path);

private:
    static void removeLogFiles(const QString &path);
};
