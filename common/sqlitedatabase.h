#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// Opens a SQLite file the one way the suite uses it: write-ahead logging, so that the macro
// execution server can read while the client writes; foreign keys enforced; a busy timeout, so
// that a short write by another process makes a statement wait instead of fail. A QSqlDatabase
// connection may only be used by the thread that opened it, so every thread opens its own.
class SqliteDatabase
{
public:
    enum class Mode
    {
        ReadOnly,  // the file must exist; nothing is written, not even the journal mode
        ReadWrite, // the file must exist
        Create,    // the file is created when it is missing
        Exclusive, // the file must exist; this connection locks out every other one until it closes
    };

    static constexpr int DefaultBusyTimeoutMs = 5000;

    // A connection of its own, for the life of this object, under a name no other object or
    // thread uses. Check isOpen() before use.
    explicit SqliteDatabase(const QString &path, Mode mode = Mode::ReadOnly,
                            int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase db() const { return m_db; }
    // Why the open failed (empty when it succeeded).
    QString errorText() const { return m_errorText; }
    // SQLite's primary result code of the failed open (0 when it succeeded).
    int resultCode() const { return m_resultCode; }

    // A connection under a fixed name that outlives any one scope (the client's "MainDb").
    // An open connection of that name is closed first. On failure the name is free again.
    static bool openNamed(const QString &connectionName, const QString &path, Mode mode, QString *error,
                          int busyTimeoutMs = DefaultBusyTimeoutMs);
    static void closeNamed(const QString &connectionName);

    // SQLite's primary result code (SQLITE_BUSY = 5, SQLITE_NOTADB = 26, ...) behind a Qt error.
    static int resultCode(const QSqlError &error);
    // True when the error says that another connection holds the file (busy or locked).
    static bool isLockError(const QSqlError &error);

    // SQLite primary result codes the suite tells apart.
    static constexpr int ResultBusy = 5;
    static constexpr int ResultLocked = 6;
    static constexpr int ResultReadOnly = 8;
    static constexpr int ResultCorrupt = 11;
    static constexpr int ResultCantOpen = 14;
    static constexpr int ResultNotADatabase = 26;

private:
    static bool openOn(QSqlDatabase &db, const QString &path, Mode mode, int busyTimeoutMs, QString *error,
                       int *code);

    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_errorText;
    int m_resultCode = 0;
};
