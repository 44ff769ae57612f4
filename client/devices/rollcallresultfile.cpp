/*
 * Makes and updates the SQLite result file of each roll call start. create builds a blank template
 * once in the results folder, copies it beside the target, fills one row per member in a
 * transaction and renames the copy over the earlier result. recordAnswer marks the rows of a
 * device code and box as answered, with the version and the time, and silentCount counts the rows
 * still unanswered. Each call opens its own SqliteDatabase, so no connection stays open between
 * calls. Failures come back as false or -1, with the reason written through the error pointer when
 * one is given.
 */
#include "rollcallresultfile.h"

#include "datetext.h"
#include "numbertext.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Writes the reason only when the caller passed a pointer, and returns false so callers can end
// with a single return fail(...).
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Result files travel as e-mail attachments: the file alone must hold everything, so they are
// kept with a rollback journal rather than a write-ahead log.
bool openResult(SqliteDatabase &db, QString *error)
{
    if (!db.isOpen())
        return fail(error, db.errorText());
    QSqlQuery query(db.db());
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        return fail(error, query.lastError().text());
    return true;
}

} // namespace

// Keeps only letters, digits, blanks, '-' and '_', then trims; for example "North/Bay: 2" becomes
// "NorthBay 2", "../x" becomes "x", and "***" becomes "RollCall".
QString RollCallResultFile::cleanName(const QString &rollCallName)
{
    QString clean;
    for (const QChar c : rollCallName)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            clean += c;
    clean = clean.trimmed();
    return clean.isEmpty() ? QStringLiteral("RollCall") : clean;
}

QString RollCallResultFile::pathFor(const QString &rollCallName)
{
    return SiteFolder::path(Folder + QLatin1Char('/') + cleanName(rollCallName) + QStringLiteral(".db"));
}

// Reads the trimmed text as base 16 and accepts only 0 to 255; " 0a " gives 10, while "1FF" (511),
// "" and "zz" all give -1.
int RollCallResultFile::codeValue(const QString &deviceCode)
{
    bool ok = false;
    const int value = deviceCode.trimmed().toInt(&ok, 16);
    return ok && value >= 0 && value <= 0xFF ? value : -1;
}

// An existing template is used as it is. Otherwise it is built under a ".new" name and renamed, so
// a half-built template never carries the real name.
bool RollCallResultFile::ensureTemplate(const QString &path, QString *error)
{
    if (QFile::exists(path))
        return true;
    const QString building = path + QStringLiteral(".new");
    // Any leftover ".new" file is removed so Create starts from no file.
    QFile::remove(building);
    {
        // The braces end the database object's life before the file is renamed.
        SqliteDatabase db(building, SqliteDatabase::Mode::Create);
        if (!openResult(db, error))
            return false;
        QSqlQuery query(db.db());
        if (!query.exec(
                QStringLiteral("CREATE TABLE RollCallResults (RollCallName TEXT, Device TEXT, "
                               "DeviceOpcode TEXT, BoxNumber TEXT, Description TEXT, VersionReturned TEXT, "
                               "Responded INTEGER NOT NULL DEFAULT 0, TimeStamp TEXT)")))
            return fail(error, query.lastError().text());
    }
    if (!QFile::rename(building, path)) {
        // A template that could not take its name is removed, so the next call builds it again.
        QFile::remove(building);
        return fail(error, QStringLiteral("the template %1 could not be written").arg(path));
    }
    return true;
}

bool RollCallResultFile::create(const QString &rollCallName, const QList<Member> &members, QString *error)
{
    const QString folder = SiteFolder::ensureDir(Folder);
    if (!QDir(folder).exists())
        return fail(error, QStringLiteral("the folder %1 could not be made").arg(folder));
    QString why;
    // The leading dot keeps the template apart from every result: a cleaned name holds no dot.
    const QString templatePath = folder + QStringLiteral("/.rollcalltemplate.db");
    if (!ensureTemplate(templatePath, &why))
        return fail(error, QStringLiteral("the template %1 could not be made: %2").arg(templatePath, why));

    // Filled beside the target, then renamed over it: a failed start leaves the last result whole.
    const QString path = pathFor(rollCallName);
    const QString building = path + QStringLiteral(".new");
    // QFile::copy does not overwrite, so a leftover ".new" file would make the copy fail.
    QFile::remove(building);
    if (!QFile::copy(templatePath, building))
        return fail(error, QStringLiteral("the template could not be copied to %1").arg(building));
    bool written = false;
    {
        SqliteDatabase db(building, SqliteDatabase::Mode::ReadWrite);
        if (openResult(db, &why)) {
            QSqlQuery query(db.db());
            // written starts as the result of opening the transaction and is ANDed with each
            // insert. After the first failure, short-circuiting skips the remaining inserts and
            // the commit. The five placeholders are bound positionally, again for each member; the
            // version ' ' and Responded 0 are fixed in the SQL.
            written = db.db().transaction();
            query.prepare(
                QStringLiteral("INSERT INTO RollCallResults (RollCallName, Device, DeviceOpcode, BoxNumber, "
                               "Description, VersionReturned, Responded) VALUES (?, ?, ?, ?, ?, ' ', 0)"));
            for (const Member &member : members) {
                query.addBindValue(rollCallName);
                query.addBindValue(member.device);
                query.addBindValue(member.deviceCode);
                query.addBindValue(QString::number(member.box));
                query.addBindValue(member.description);
                written = written && query.exec();
            }
            // If openResult failed, why already holds its reason and this branch is not reached.
            if (!written)
                why = query.lastError().text();
            written = written && db.db().commit();
        }
    }
    if (written) {
        // QFile::rename does not replace an existing file, so the earlier result is removed first.
        QFile::remove(path);
        written = QFile::rename(building, path);
        if (!written)
            why = QStringLiteral("it could not replace the earlier result");
    }
    if (!written) {
        // On any failure the partly filled copy is deleted and the target is left as it was before
        // the rename step.
        QFile::remove(building);
        return fail(error, QStringLiteral("the result database %1 could not be written: %2").arg(path, why));
    }
    return true;
}

// Reads every row and matches in code rather than in SQL. The ids are collected first and updated
// only after the select has been read through. Every matching row gets the same version and
// timestamp, and a reply that matches no row returns true with nothing changed.
bool RollCallResultFile::recordAnswer(const QString &path, int deviceCode, int box, const QString &version,
                                      const QDateTime &when, QString *error)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWrite);
    if (!openResult(db, error))
        return false;
    QSqlQuery rows(db.db());
    if (!rows.exec(QStringLiteral("SELECT rowid, DeviceOpcode, BoxNumber FROM RollCallResults")))
        return fail(error, rows.lastError().text());
    QList<qint64> matching;
    // Codes compare as numbers, so "05" is the device 5 that answers.
    while (rows.next())
        if (codeValue(rows.value(1).toString()) == deviceCode &&
            NumberText::leadingInt(rows.value(2).toString()) == box)
            matching << rows.value(0).toLongLong();
    QSqlQuery update(db.db());
    update.prepare(QStringLiteral(
        "UPDATE RollCallResults SET VersionReturned = ?, Responded = 1, TimeStamp = ? WHERE rowid = ?"));
    for (const qint64 row : matching) {
        update.addBindValue(version);
        update.addBindValue(DateText::iso(when));
        update.addBindValue(row);
        if (!update.exec())
            return fail(error, update.lastError().text());
    }
    return true;
}

// Opens the file read-only and counts the rows with Responded still 0; with 5 members of which 3
// answered, the count is 2.
int RollCallResultFile::silentCount(const QString &path, QString *error)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    if (!db.isOpen()) {
        fail(error, db.errorText());
        return -1;
    }
    QSqlQuery query(db.db());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM RollCallResults WHERE Responded = 0")) ||
        !query.next()) {
        fail(error, query.lastError().text());
        return -1;
    }
    return query.value(0).toInt();
}
