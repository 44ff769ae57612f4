#include "sqlitedatabase.h"

#include "sqliteerrortext.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace {

// Shared by all threads; a relaxed increment is enough because only distinct values matter, not
// their order.
QAtomicInteger<quint64> connectionCounter;

QString uniqueConnectionName()
{
    // Thread id plus counter, for example "sqlite-140213-7", so two objects do not share a name in
    // Qt's connection list.
    return QStringLiteral("sqlite-%1-%2")
        .arg(quintptr(QThread::currentThreadId()))
        .arg(connectionCounter.fetchAndAddRelaxed(1));
}

bool exec(QSqlDatabase &db, const QString &sql, QSqlError *error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    *error = query.lastError();
    return false;
}

// Names compare without regard to letter case for every letter, not only A-Z: "Éclairage" is
// "éclairage". Registered under SQLite's own name NOCASE, it replaces the ASCII-only built-in on
// this connection for every column declared COLLATE NOCASE.
int compareNoCase(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *left = static_cast<const unsigned char *>(a);
    const auto *right = static_cast<const unsigned char *>(b);
    // Plain ASCII, the usual case, without converting: fold A-Z as the whole comparison would.
    const int common = qMin(lengthA, lengthB);
    int i = 0;
    for (; i < common && left[i] < 0x80 && right[i] < 0x80; ++i) {
        const int l = left[i] >= 'A' && left[i] <= 'Z' ? left[i] + 32 : left[i];
        const int r = right[i] >= 'A' && right[i] <= 'Z' ? right[i] + 32 : right[i];
        if (l != r)
            return l < r ? -1 : 1;
    }
    // For example, "abc" against "ABCd" agree over 3 bytes, and then the shorter one sorts first
    // (-1).
    if (i == common) // one is the start of the other
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    // From the first non-ASCII byte on, both tails are decoded and compared with Qt's case
    // folding. The bytes before i already compared equal.
    const QString tailA = QString::fromUtf8(reinterpret_cast<const char *>(left + i), lengthA - i);
    const QString tailB = QString::fromUtf8(reinterpret_cast<const char *>(right + i), lengthB - i);
    const int order = tailA.compare(tailB, Qt::CaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool registerNoCase(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // The driver hands over the handle as a QVariant holding sqlite3*; the type name is checked
    // above before this cast.
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    return connection && sqlite3_create_collation_v2(connection, "NOCASE", SQLITE_UTF8, nullptr,
                                                     &compareNoCase, nullptr) == SQLITE_OK;
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString &path, Mode mode, int busyTimeoutMs)
    : m_connectionName(uniqueConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    openOn(m_db, path, mode, busyTimeoutMs, &m_errorText, &m_resultCode);
}

SqliteDatabase::~SqliteDatabase()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool SqliteDatabase::openNamed(const QString &connectionName, const QString &path, Mode mode, QString *error,
                               int busyTimeoutMs)
{
    closeNamed(connectionName);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        QString text;
        int code = 0;
        ok = openOn(db, path, mode, busyTimeoutMs, &text, &code);
        if (!ok && error)
            *error = text;
    }
    if (!ok)
        QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

void SqliteDatabase::closeNamed(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool SqliteDatabase::openOn(QSqlDatabase &db, const QString &path, Mode mode, int busyTimeoutMs,
                            QString *error, int *code)
{
    *code = 0;
    // Without Create, a missing file fails here with ResultCantOpen, rather than the open making a
    // new empty file.
    if (mode != Mode::Create && !QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        *code = ResultCantOpen;
        return false;
    }
    db.setDatabaseName(path);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, busyTimeoutMs))};
    if (mode == Mode::ReadOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        *error = SqliteErrorText::plain(db.lastError());
        *code = resultCode(db.lastError());
        return false;
    }

    // Registration happens on every open because a collation belongs to a single connection.
    if (!registerNoCase(db)) {
        *error = QStringLiteral("%1: the name collation could not be registered").arg(path);
        db.close();
        return false;
    }

    QStringList setup;
    // The exclusive lock must be asked for before the first read, or the connection shares the
    // write-ahead log's index with other processes after all.
    if (mode == Mode::Exclusive)
        setup << QStringLiteral("PRAGMA locking_mode=EXCLUSIVE");
    setup << QStringLiteral("PRAGMA foreign_keys=ON");
    // Write-ahead logging is set only in the modes that may write; read-only and exclusive
    // connections keep the journal mode the file already has.
    if (mode == Mode::ReadWrite || mode == Mode::Create)
        setup << QStringLiteral("PRAGMA journal_mode=WAL");
    // Reading the catalogue makes a file that is no database fail here, not at the first query.
    setup << QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (mode == Mode::Exclusive)
        setup << QStringLiteral("BEGIN EXCLUSIVE") << QStringLiteral("COMMIT");

    for (const QString &sql : std::as_const(setup)) {
        QSqlError failure;
        if (!exec(db, sql, &failure)) {
            *error = SqliteErrorText::plain(failure);
            *code = resultCode(failure);
            db.close();
            return false;
        }
    }
    return true;
}

int SqliteDatabase::resultCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The native code may be an extended one, and its low byte is the primary code: 261 (busy
    // recovery) & 0xff gives 5, busy. Text that is not a number gives 0.
    return ok ? (code & 0xff) : 0;
}

bool SqliteDatabase::isLockError(const QSqlError &error)
{
    const int code = resultCode(error);
    // Because resultCode masks the code, extended variants of busy and locked count here too.
    return code == ResultBusy || code == ResultLocked;
}
