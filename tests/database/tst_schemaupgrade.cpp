/*
 * Checks SchemaUpgrade on configuration databases in several starting states: a template holding
 * rows, an older hand-written schema, rows that block a foreign key, a file locked by another
 * connection, and a read-only file. Most tests go through ConfigDatabase::openAndUpgrade and then
 * read the result on its shared connection; the lock and read-only tests drive SchemaUpgrade::run
 * directly, so they can inspect its notices and changes. Each test starts from a fresh TempSite;
 * cleanup closes the shared connection before the site is removed. rows and hasExceptionsRelation
 * turn query results into values that are easy to compare.
 */
#include "configdatabase.h"
#include "configschema.h"
#include "databasetemplate.h"
#include "schemaupgrade.h"
#include "sqlitedatabase.h"
#include "sqltest.h"
#include "tempsite.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using SqlTest::exec;
using SqlTest::value;

namespace {

// Reads every row of a query as one string, with fields joined by '|' and SQL NULL written as
// "null"; for example the row (1, 'Lobby', 1, NULL) becomes "1|Lobby|1|null". The field loop stops
// at the first column index whose value is invalid, which is what QSqlQuery gives past the last
// column. A query that fails to run gives an empty list.
QStringList rows(QSqlDatabase db, const QString &sql)
{
    QStringList result;
    QSqlQuery query(sql, db);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; query.value(i).isValid(); ++i)
            fields << (query.value(i).isNull() ? QStringLiteral("null") : query.value(i).toString());
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

bool hasExceptionsRelation(QSqlDatabase db)
{
    return value(db, QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('Scheduler')"
                                    " WHERE \"from\" = 'ExceptionsGroup_ID'"))
               .toInt() == 1;
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void templateWithRowsIsBroughtUpToDate();
    void oldHandMadeSchemaKeepsItsRowsAndColumns();
    void nullSortOrderIsNumberedAtNextStart();
    void relationRefusedByRowsInPlace();
    void lockedDatabaseIsLeftAsItIs();
    void lockedUpgradeEndsTheStart();
    void readOnlyUpToDateDatabasePasses();

private:
    // Builds a database from the schema definition at ConfigDatabase::path() and returns that
    // path. A failure is only logged, so it surfaces when the caller opens the file.
    QString makeTemplate();

    std::unique_ptr<TempSite> m_site;
};

void TestSchemaUpgrade::init()
{
    m_site = std::make_unique<TempSite>();
    QVERIFY(m_site->isValid());
    // Each test starts with an empty site that already has a master directory.
    QDir().mkpath(m_site->path(QStringLiteral("master")));
}

void TestSchemaUpgrade::cleanup()
{
    // Closes the shared connection that openAndUpgrade leaves open, so the next test opens its own
    // file and the site can be removed.
    ConfigDatabase::close();
    m_site.reset();
}

QString TestSchemaUpgrade::makeTemplate()
{
    QString error;
    if (!DatabaseTemplate::create(ConfigSchema::definition(), ConfigDatabase::path(), &error))
        qWarning() << error;
    return ConfigDatabase::path();
}

// Rows are written with the template's own schema, including deleted ones that leave gaps in the
// keys. The upgrade must then number SortOrder, add the Scheduler columns and the relation, and
// keep every surviving row.
void TestSchemaUpgrade::templateWithRowsIsBroughtUpToDate()
{
    {
        SqliteDatabase old(makeTemplate(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY(old.isOpen());
        QSqlDatabase db = old.db();
        QVERIFY(
            exec(db, QStringLiteral("INSERT INTO Macros (Macro, Enabled) VALUES ('Lobby', 1), ('Hall', 0),"
                                    " ('Gone', 1)")));
        // Key 3 of Macros is now used but has no row, so a gap must not change the numbering of
        // the remaining rows.
        QVERIFY(exec(db, QStringLiteral("DELETE FROM Macros WHERE Macro = 'Gone'")));
        QVERIFY(exec(db, QStringLiteral(
                             "INSERT INTO TreeView (Label, ChildOf) VALUES ('Project', 0), ('Level 1', 1)")));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO Scheduler (Macro_ID, StartTime, RecurringDaily) VALUES"
                                        " (1, '07:30', 1), (2, '18:00', 0), (1, '23:00', 0)")));
        QVERIFY(exec(db, QStringLiteral("DELETE FROM Scheduler WHERE StartTime = '23:00'")));
    }

    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    // No notices means every upgrade step succeeded.
    QVERIFY(ConfigDatabase::upgradeNotices().isEmpty());
    QSqlDatabase db = ConfigDatabase::db();

    // SortOrder follows key order: Lobby 1, Hall 2.
    QCOMPARE(
        rows(db, QStringLiteral("SELECT Macro_ID, Macro, Enabled, SortOrder FROM Macros ORDER BY Macro_ID")),
        QStringList({"1|Lobby|1|1", "2|Hall|0|2"}));
    QCOMPARE(
        rows(db, QStringLiteral("SELECT TreeView_ID, Label, SortOrder FROM TreeView ORDER BY TreeView_ID")),
        QStringList({"1|Project|1", "2|Level 1|2"}));
    // The added columns read as NULL, except GroupDate, which reads 0.
    QCOMPARE(rows(db, QStringLiteral(
                          "SELECT Scheduler_ID, Macro_ID, StartTime, RecurringDaily, ExceptionsGroup_ID,"
                          " GroupDate, Group_ID, TheDateThisScheduleWasAdded FROM Scheduler"
                          " ORDER BY Scheduler_ID")),
             QStringList({"1|1|07:30|1|null|0|null|null", "2|2|18:00|0|null|0|null|null"}));
    QVERIFY(hasExceptionsRelation(db));

    // The rebuilt table keeps its key counter: the deleted third rule's key is not handed out again.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Scheduler (Macro_ID) VALUES (2)")));
    QCOMPARE(value(db, QStringLiteral("SELECT max(Scheduler_ID) FROM Scheduler")).toInt(), 4);

    // Every table and index listed here must exist after the upgrade.
    for (const char *table :
         {"ProjectName", "QUELT_Mapping", "QUELT_Timeshift", "ScheduleGroups", "ScheduleGroupDates"})
        QVERIFY2(value(db,
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                       {QString::fromLatin1(table)})
                         .toInt() == 1,
                 table);
    for (const char *index : {"DateInGroup", "ScheduleGroup"})
        QVERIFY2(value(db,
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                       {QString::fromLatin1(index)})
                         .toInt() == 1,
                 index);
    // QUELT_Timeshift must hold exactly one row of zeros, while ProjectName stays empty.
    QCOMPARE(rows(db, QStringLiteral("SELECT MinutesBefore, MinutesAfter FROM QUELT_Timeshift")),
             QStringList{"0|0"});
    QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM ProjectName")).toInt(), 0);
    // After the tables have been rebuilt, SQLite must still report the file as intact.
    QCOMPARE(value(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A database of an older client: fewer columns, a name column declared narrow, and a column
// this version does not know. Written by hand, as such a file would have been.
void TestSchemaUpgrade::oldHandMadeSchemaKeepsItsRowsAndColumns()
{
    {
        // Create mode makes a new file that holds only the three tables written below.
        SqliteDatabase old(ConfigDatabase::path(), SqliteDatabase::Mode::Create);
        QSqlDatabase db = old.db();
        QVERIFY(
            exec(db, QStringLiteral(
                         "CREATE TABLE Macros (Macro_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " Macro VARCHAR(50), Enabled INTEGER, Description TEXT, MacroFolder_ID INTEGER)")));
        QVERIFY(
            exec(db, QStringLiteral("CREATE TABLE TreeView (TreeView_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " Label TEXT, ChildOf INTEGER)")));
        QVERIFY(
            exec(db, QStringLiteral("CREATE TABLE Scheduler (Scheduler_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                    " Macro_ID INTEGER, StartTime TEXT, OldNotes TEXT)")));
        QVERIFY(exec(db, QStringLiteral("CREATE INDEX OldSchedulerMacro ON Scheduler (Macro_ID)")));
        // Enabled -1 is a value this schema would not write, and it must be kept as it is.
        QVERIFY(exec(db, QStringLiteral("INSERT INTO Macros (Macro, Enabled) VALUES ('startup', -1)")));
        QVERIFY(exec(
            db, QStringLiteral(
                    "INSERT INTO Scheduler (Macro_ID, StartTime, OldNotes) VALUES (1, '06:00', 'keep me')")));
    }

    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QSqlDatabase db = ConfigDatabase::db();
    // The single macro gets SortOrder 1, and its other values are unchanged.
    QCOMPARE(rows(db, QStringLiteral("SELECT Macro_ID, Macro, Enabled, SortOrder FROM Macros")),
             QStringList{"1|startup|-1|1"});
    // The unknown column OldNotes keeps its value, and the added column Disabled reads 0.
    QCOMPARE(rows(db, QStringLiteral("SELECT Scheduler_ID, StartTime, OldNotes, Disabled FROM Scheduler")),
             QStringList{"1|06:00|keep me|0"});
    QVERIFY(hasExceptionsRelation(db));
    QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'OldSchedulerMacro'"))
                 .toInt(),
             1);
    // The missing tables of the template are there too, and a macro name of 255 characters fits.
    QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM Comms")).toInt(), 1);
    // A 255-character name must be stored and read back at full length.
    const QString longName(255, QLatin1Char('m'));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Macros (Macro) VALUES (?)"), {longName}));
    QCOMPARE(value(db, QStringLiteral("SELECT Macro FROM Macros WHERE length(Macro) = 255")).toString(),
             longName);
}

// SortOrder left NULL after one start must be filled at the next start, while a value that was
// given must be kept.
void TestSchemaUpgrade::nullSortOrderIsNumberedAtNextStart()
{
    makeTemplate();
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QVERIFY(
        exec(ConfigDatabase::db(), QStringLiteral("INSERT INTO Macros (Macro, SortOrder) VALUES ('a', 7)")));
    QVERIFY(exec(ConfigDatabase::db(), QStringLiteral("INSERT INTO Macros (Macro) VALUES ('b')")));
    QVERIFY(exec(ConfigDatabase::db(), QStringLiteral("INSERT INTO TreeView (Label) VALUES ('v')")));
    // Rows inserted after the upgrade are only numbered when openAndUpgrade runs again.
    ConfigDatabase::close();

    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QCOMPARE(
        rows(ConfigDatabase::db(), QStringLiteral("SELECT Macro, SortOrder FROM Macros ORDER BY Macro_ID")),
        QStringList({"a|7", "b|2"}));
    QCOMPARE(rows(ConfigDatabase::db(), QStringLiteral("SELECT SortOrder FROM TreeView")), QStringList{"1"});
}

// A Scheduler row names group 99, which does not exist, so the foreign key cannot be added. The
// upgrade must still succeed, report exactly one notice naming ExceptionsRelation, leave the row
// as it is, and add the relation once the row is cleared.
void TestSchemaUpgrade::relationRefusedByRowsInPlace()
{
    {
        SqliteDatabase old(makeTemplate(), SqliteDatabase::Mode::ReadWrite);
        // The column is added by hand first, so the insert below can name a group that does not
        // exist.
        QVERIFY(
            exec(old.db(), QStringLiteral("ALTER TABLE Scheduler ADD COLUMN ExceptionsGroup_ID INTEGER")));
        QVERIFY(exec(old.db(),
                     QStringLiteral("INSERT INTO Scheduler (Macro_ID, ExceptionsGroup_ID) VALUES (1, 99)")));
    }
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    const QStringList notices = ConfigDatabase::upgradeNotices();
    // The refused relation must be the only notice.
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QStringLiteral("ExceptionsRelation")), qPrintable(notices.first()));
    {
        QSqlDatabase db = ConfigDatabase::db();
        QVERIFY(!hasExceptionsRelation(db));
        QCOMPARE(rows(db, QStringLiteral("SELECT Scheduler_ID, ExceptionsGroup_ID FROM Scheduler")),
                 QStringList{"1|99"});
        // Everything else was still done.
        QCOMPARE(value(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('Scheduler')"
                                          " WHERE name = 'TheDateThisScheduleWasAdded'"))
                     .toInt(),
                 1);

        // Once the row no longer names a missing group, the next start adds the relation.
        QVERIFY(exec(db, QStringLiteral("UPDATE Scheduler SET ExceptionsGroup_ID = NULL")));
    }
    // After closing and reopening, the cleared row no longer blocks the relation, so it is added
    // with no notice.
    ConfigDatabase::close();
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QVERIFY(ConfigDatabase::upgradeNotices().isEmpty());
    QVERIFY(hasExceptionsRelation(ConfigDatabase::db()));
}

// While another connection holds an exclusive transaction, run must still return true, give only
// the lock message as its notice and make no changes. After COMMIT, the same object's next run
// applies the changes and clears its notices, so both lists describe the latest run only.
void TestSchemaUpgrade::lockedDatabaseIsLeftAsItIs()
{
    const QString file = makeTemplate();
    SqliteDatabase holder(file, SqliteDatabase::Mode::ReadWrite);
    QVERIFY(exec(holder.db(), QStringLiteral("BEGIN EXCLUSIVE")));

    // The same file is opened a second time, with 0 as the third argument.
    SqliteDatabase client(file, SqliteDatabase::Mode::ReadWrite, 0);
    QVERIFY2(client.isOpen(), qPrintable(client.errorText()));
    SchemaUpgrade upgrade(ConfigSchema::definition(), ConfigSchema::LockMessage);
    QString error;
    QVERIFY2(upgrade.run(client.db(), &error), qPrintable(error));
    QCOMPARE(upgrade.notices(), QStringList{ConfigSchema::LockMessage});
    QVERIFY(upgrade.changes().isEmpty());

    QVERIFY(exec(holder.db(), QStringLiteral("COMMIT")));
    QVERIFY2(upgrade.run(client.db(), &error), qPrintable(error));
    QVERIFY(upgrade.notices().isEmpty());
    QVERIFY(upgrade.changes().contains(QStringLiteral("Added relation ExceptionsRelation")));
}

// When the upgrade runs through openAndUpgrade, a lock ends the start instead. The call fails with
// an error naming the file and the lock message, and the shared connection is left closed; once
// the lock is released, the next call succeeds.
void TestSchemaUpgrade::lockedUpgradeEndsTheStart()
{
    const QString file = makeTemplate();
    SqliteDatabase holder(file, SqliteDatabase::Mode::ReadWrite);
    QVERIFY(exec(holder.db(), QStringLiteral("BEGIN EXCLUSIVE")));
    QString error;
    QVERIFY(!ConfigDatabase::openAndUpgrade(&error));
    QVERIFY2(error.contains(file) && error.contains(ConfigSchema::LockMessage), qPrintable(error));
    QVERIFY(!ConfigDatabase::db().isOpen());
    QVERIFY(exec(holder.db(), QStringLiteral("COMMIT")));
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
}

// A database that is already up to date passes on a read-only connection, because there is nothing
// to change.
void TestSchemaUpgrade::readOnlyUpToDateDatabasePasses()
{
    QString error;
    QVERIFY2(ConfigDatabase::createBlank(ConfigDatabase::path(), &error), qPrintable(error));
    SqliteDatabase readOnly(ConfigDatabase::path(), SqliteDatabase::Mode::ReadOnly);
    QVERIFY(readOnly.isOpen());
    SchemaUpgrade upgrade(ConfigSchema::definition(), ConfigSchema::LockMessage);
    QVERIFY2(upgrade.run(readOnly.db(), &error), qPrintable(error));
    QVERIFY(upgrade.notices().isEmpty());
    QVERIFY(upgrade.changes().isEmpty());
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
