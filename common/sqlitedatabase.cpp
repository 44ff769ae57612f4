#include "sqlitedatabase.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

QAtomicInteger<quint64> connectionCounter;

QString uniqueConnectionName()
{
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
        *error = db.lastError().text();
        *code = resultCode(db.lastError());
        return false;
    }

    QStringList setup;
    // The exclusive lock must be asked for before the first read, or the connection shares the
    // write-ahead log's index with other processes after all.
    if (mode == Mode::Exclusive)
        setup << QStringLiteral("PRAGMA locking_mode=EXCLUSIVE");
    setup << QStringLiteral("PRAGMA foreign_keys=ON");
    if (mode == Mode::ReadWrite || mode == Mode::Create)
        setup << QStringLiteral("PRAGMA journal_mode=WAL");
    // Reading the catalogue makes a file that is no database fail here, not at the first query.
    setup << QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (mode == Mode::Exclusive)
        setup << QStringLiteral("BEGIN EXCLUSIVE") << QStringLiteral("COMMIT");

    for (const QString &sql : std::as_const(setup)) {
        QSqlError failure;
        if (!exec(db, sql, &failure)) {
            *error = failure.text();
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
    return ok ? (code & 0xff) : 0;
}

bool SqliteDatabase::isLockError(const QSqlError &error)
{
    const int code = resultCode(error);
    return code == ResultBusy || code == ResultLocked;
}
