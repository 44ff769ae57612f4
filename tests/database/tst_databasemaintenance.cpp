/*
 * Tests the start-up routine of DatabaseMaintenance, which compacts, backs up and restores the
 * configuration database and the monitor-log database of a site. Each case gets a fresh TempSite
 * and a fake clock set to Wednesday in init(), and both are released in cleanup(). run() builds a
 * DatabaseMaintenance whose log callback collects every line into m_lines, optionally gives it a
 * template maker, and returns the Result of CompactAndBackupDatabases. The helpers in the
 * anonymous namespace write sound, foreign, garbage or page-corrupted files and read a marker
 * back, so a case can tell which file ended up live or in a backup. Checks compare the exact log
 * lines, the replacements, notices, created text and fatal message of the Result, and the files
 * left on disk.
 */
#include "clock.h"
#include "configdatabase.h"
#include "databasemaintenance.h"
#include "datetext.h"
#include "monitorlogdatabase.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"
#include "sqltest.h"
#include "tempsite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using SqlTest::exec;

namespace {

// Wednesday: yesterday's backups bear "Tue", and "Wed" is tried last.
const QDateTime Wednesday(QDate(2026, 3, 11), QTime(10, 0));

// A complete configuration database whose project name tells which file it is.
void writeConfig(const QString &path, const QString &marker)
{
    // The parent folder is made first because backup paths lie under SystemBackup, which a fresh
    // site does not have yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    // A failing QVERIFY in this helper returns from the helper only; the test is marked failed but
    // the calling case keeps running.
    QVERIFY2(ConfigDatabase::createBlank(path, &error), qPrintable(error));
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWrite);
    // The single ProjectName row is the marker that markerOf() reads back to tell which file a
    // path now holds.
    QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO ProjectName (ProjectName) VALUES (?)"), {marker}));
}

// Returns the first ProjectName value, or an empty string when there is no row or the table cannot
// be queried, as with a foreign or garbage file.
QString markerOf(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    QSqlQuery query(QStringLiteral("SELECT ProjectName FROM ProjectName"), db.db());
    return query.next() ? query.value(0).toString() : QString();
}

// Builds only the EventLog table, with the two columns these tests read, and one row whose Origin
// firstOrigin() returns later.
void writeMonitorLog(const QString &path, const QString &origin)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteDatabase db(path, SqliteDatabase::Mode::Create);
    QVERIFY(exec(db.db(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS EventLog (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " Origin TEXT)")));
    QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO EventLog (Origin) VALUES (?)"), {origin}));
}

// A sound SQLite file of some other program, as it may lie in the backup folder.
void writeForeign(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteDatabase db(path, SqliteDatabase::Mode::Create);
    QVERIFY(exec(db.db(), QStringLiteral("CREATE TABLE Recipes (ID INTEGER PRIMARY KEY, Name TEXT)")));
    QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO Recipes (Name) VALUES ('Soup')")));
}

// Returns an empty array when the file cannot be opened; used to prove a backup was not touched,
// byte for byte.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ordering by ID gives the row written first, which is the one writeMonitorLog() put in.
QString firstOrigin(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    QSqlQuery query(QStringLiteral("SELECT Origin FROM EventLog ORDER BY ID"), db.db());
    return query.next() ? query.value(0).toString() : QString();
}

// Bytes follow (i * 37 + 11) & 0xff, for example 11, 48 and 85 for the first three, so the content
// is the same on every run and the file never starts with a SQLite header.
void writeGarbage(const QString &path, qint64 size = 8192)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes;
    for (qint64 i = 0; i < size; ++i)
        bytes.append(char((i * 37 + 11) & 0xff));
    file.write(bytes);
}

// Overwrites the pages after the first of a database file, so that it opens but fails its check.
void corruptPages(const QString &path)
{
    // Opened read-write without Truncate, so the size checked below is the size of the database as
    // written.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // More than 8192 bytes guarantees that something beyond the first 4096 bytes is overwritten.
    QVERIFY(file.size() > 8192);
    // The first 4096 bytes, which hold the file header, stay as they are, so the file still opens
    // as a database.
    file.seek(4096);
    file.write(QByteArray(int(file.size() - 4096), '\x5a'));
}

} // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows that QFETCH reads
// in the slot of the same name.
class TestDatabaseMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void compactsAndKeepsTodaysBackup();
    void missingDatabaseComesFromNewestUsableBackup_data();
    void missingDatabaseComesFromNewestUsableBackup();
    void damagedDatabaseIsReplaced_data();
    void damagedDatabaseIsReplaced();
    void damagedDatabaseWithoutBackupGetsTheTemplate();
    void onlyABackupOfThisSystemIsRestored_data();
    void onlyABackupOfThisSystemIsRestored();
    void doubtfulDatabaseNeverReplacesAGoodBackup_data();
    void doubtfulDatabaseNeverReplacesAGoodBackup();
    void lockedDatabaseIsLeftAlone_data();
    void lockedDatabaseIsLeftAlone();
    void readOnlyDatabaseIsNeverReplaced();
    void missingMonitorLogIsRestoredNotCompacted();
    void freshInstallationGetsBothTemplates();
    void configurationMadeBeforeTheFirstStartIsANewSite();
    void noDatabaseBackupOrTemplateIsFatal_data();
    void noDatabaseBackupOrTemplateIsFatal();

private:
    // An empty maker leaves DatabaseMaintenance with its own template maker.
    DatabaseMaintenance::Result run(DatabaseMaintenance::TemplateMaker maker = {});
    QString site(const QString &relative) const { return m_site->path(relative); }
    // Paths are spelled in lower case on disk, while the log lines write "Vantorel.db" and
    // "MonitorLog.db".
    QString config() const { return site(QStringLiteral("master/vantorel.db")); }
    QString monitorLog() const { return site(QStringLiteral("master/monitorlog.db")); }
    // The day abbreviation is appended to the name, so "Wed" gives
    // SystemBackup/Backup_VantorelWed.db.
    QString configBackup(const QString &day) const
    {
        return site(QStringLiteral("SystemBackup/Backup_Vantorel%1.db").arg(day));
    }

    // Recreated in every init(), so no file survives from one case to the next.
    std::unique_ptr<TempSite> m_site;
    // Keeps Clock reporting a fixed time until it is reset; cases that move the clock call
    // Clock::setFake directly.
    std::unique_ptr<FakeClockGuard> m_clock;
    // Filled by the log callback in run(); it holds the lines of the latest run only.
    QStringList m_lines;
};

void TestDatabaseMaintenance::initTestCase()
{
    // The expected day abbreviations such as "Tue" and the dd/MM/yyyy date in the warnings assume
    // this English, United Kingdom locale.
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestDatabaseMaintenance::init()
{
    m_site = std::make_unique<TempSite>();
    // An invalid temporary site ends the case here, before any file is written.
    QVERIFY(m_site->isValid());
    m_clock = std::make_unique<FakeClockGuard>(Wednesday);
    m_lines.clear();
}

void TestDatabaseMaintenance::cleanup()
{
    m_clock.reset();
    m_site.reset();
}

// The lambda captures this, which is sound because the DatabaseMaintenance object does not outlive
// this call.
DatabaseMaintenance::Result TestDatabaseMaintenance::run(DatabaseMaintenance::TemplateMaker maker)
{
    // Clearing first means a case that calls run() twice only sees the second run's lines.
    m_lines.clear();
    DatabaseMaintenance maintenance([this](const QString &line) { m_lines << line; });
    if (maker)
        maintenance.setTemplateMaker(maker);
    return maintenance.CompactAndBackupDatabases();
}

void TestDatabaseMaintenance::compactsAndKeepsTodaysBackup()
{
    writeConfig(config(), QStringLiteral("Live"));
    {
        // Rows written and deleted again leave free pages that compaction gives back.
        SqliteDatabase db(config(), SqliteDatabase::Mode::ReadWrite);
        // 200 rows of 2000 characters, about 400000 bytes, grow the file; deleting them leaves
        // free pages, so the compacted file must be smaller.
        for (int i = 0; i < 200; ++i)
            QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO VersionHistory (Version) VALUES (?)"),
                         {QString(2000, QLatin1Char('v'))}));
        QVERIFY(exec(db.db(), QStringLiteral("DELETE FROM VersionHistory")));
    }
    writeMonitorLog(monitorLog(), QStringLiteral("System"));
    // A leftover Compact_ file of garbage checks that the routine deletes it before compacting
    // into that name.
    writeGarbage(site(QStringLiteral("master/Compact_Vantorel.db"))); // left by an interrupted start
    // Taken after the rows were deleted, so only compaction can make the file smaller than this.
    const qint64 sizeBefore = QFileInfo(config()).size();

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QVERIFY(result.replacements.isEmpty());
    QVERIFY(result.notices.isEmpty());
    // On a first start of the day there is no Wednesday backup yet, so the delete fails and is
    // logged; both passes then log the same steps in the same order.
    const QStringList expected = {
        "Compact And Repair Routine Starts -->",
        "Deleted Compact_vantorel (or it did not exist)",
        "Deleted Compact_Monitorlog (or it did not exist)",
        "Vantorel.db exists ",
        "Vantorel.db was compacted successfully to Compact_Vantorel.db ",
        "Deleted Vantorel.db ",
        "### Could not delete Backup_vantorelWed.db   it was not found",
        "Compact_Vantorel.db was renamed as Vantorel.db ",
        "Vantorel.db was copied to Backup_VantorelWed.db",
        " ",
        "...now do same for MonitorLog.db",
        "MonitorLog.db exists ",
        "MonitorLog.db was compacted successfully to Compact_MonitorLog.db ",
        "Deleted MonitorLog.db ",
        "### Could not delete Backup_MonitorLogWed.db   it was not found",
        "Compact_MonitorLog.db was renamed as MonitorLog.db ",
        "MonitorLog.db was copied to Backup_MonitorLogWed.db",
    };
    QCOMPARE(m_lines, expected);

    // A smaller file shows compaction happened rather than a plain copy.
    QVERIFY(QFileInfo(config()).size() < sizeBefore);
    QCOMPARE(markerOf(config()), QStringLiteral("Live"));
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Live"));
    QCOMPARE(firstOrigin(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))),
             QStringLiteral("System"));
    // No compaction file and no write-ahead log file may remain beside either live database.
    for (const char *leftover : {"master/Compact_Vantorel.db", "master/Compact_MonitorLog.db",
                                 "master/vantorel.db-wal", "master/monitorlog.db-wal"})
        QVERIFY2(!QFile::exists(site(QString::fromLatin1(leftover))), leftover);

    // A second start on the same day replaces today's backup with the newer file.
    {
        SqliteDatabase db(config(), SqliteDatabase::Mode::ReadWrite);
        // A new marker tells whether the second run's backup is a fresh copy or the old one.
        QVERIFY(exec(db.db(), QStringLiteral("UPDATE ProjectName SET ProjectName = 'Later'")));
    }
    QVERIFY(!run().fatal);
    // Today's backups now exist, so this time they are deleted before the new copy is made.
    QVERIFY(m_lines.contains(QStringLiteral("Deleted Backup_VantorelWed.db")));
    QVERIFY(m_lines.contains(QStringLiteral("Deleted Backup_MonitorLogWed.db")));
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Later"));

    // The compacted file is the live database the client opens.
    QString error;
    // Opening and upgrading the site's live configuration database succeeds only if the compacted
    // file is a usable configuration.
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
}

void TestDatabaseMaintenance::missingDatabaseComesFromNewestUsableBackup_data()
{
    QTest::addColumn<QStringList>("sound");   // backups that are good databases
    QTest::addColumn<QStringList>("garbage"); // backups that are not
    QTest::addColumn<QString>("restored");
    // The search starts at yesterday and goes backwards a day at a time, so Tue wins over Mon.
    QTest::newRow("yesterday's first") << QStringList{"Tue", "Mon"} << QStringList{} << "Tue";
    // The garbage Tue file is passed over and the next day back, Mon, is restored.
    QTest::newRow("yesterday's unreadable") << QStringList{"Mon"} << QStringList{"Tue"} << "Mon";
    // From Tue back through Mon, Sun, Sat and Fri nothing exists; Thu is found before Wed, today's
    // name, which is tried last.
    QTest::newRow("today's name tried last") << QStringList{"Wed", "Thu"} << QStringList{} << "Thu";
    // Tue is garbage, Mon through Thu do not exist and Sun is garbage, so only today's name, Wed,
    // is left.
    QTest::newRow("only today's name") << QStringList{"Wed"} << QStringList{"Tue", "Sun"} << "Wed";
}

void TestDatabaseMaintenance::missingDatabaseComesFromNewestUsableBackup()
{
    QFETCH(QStringList, sound);
    QFETCH(QStringList, garbage);
    QFETCH(QString, restored);
    for (const QString &day : sound)
        writeConfig(configBackup(day), day);
    for (const QString &day : garbage)
        writeGarbage(configBackup(day));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    const qsizetype missing =
        m_lines.indexOf("#### #### No Vantorel.db was found! Reverting to a previous backup instead... ");
    QVERIFY(missing > 0);
    // The success line and the blank separator follow the missing line directly, with no line in
    // between.
    QCOMPARE(m_lines.at(missing + 1), QStringLiteral("Successfully Rolled back to a previous backup!"));
    QCOMPARE(m_lines.at(missing + 2), QStringLiteral(" "));
    QCOMPARE(markerOf(config()), restored);
    QCOMPARE(result.replacements.size(), 1);
    // The single replacement warning names the backup file that was actually used.
    QVERIFY2(result.replacements.first().contains(QStringLiteral("Backup_Vantorel") + restored),
             qPrintable(result.replacements.first()));
    // Restored, not compacted: no backup of today is written at this start.
    if (!sound.contains(QStringLiteral("Wed")))
        QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
}

void TestDatabaseMaintenance::damagedDatabaseIsReplaced_data()
{
    // True writes a file that is not a database at all; false writes a real one whose later pages
    // are overwritten.
    QTest::addColumn<bool>("garbage");
    QTest::newRow("garbage bytes") << true;
    QTest::newRow("corrupted pages") << false;
}

void TestDatabaseMaintenance::damagedDatabaseIsReplaced()
{
    QFETCH(bool, garbage);
    if (garbage) {
        writeGarbage(config());
    } else {
        writeConfig(config(), QStringLiteral("Live"));
        // corruptPages() needs a file over 8192 bytes; a fresh configuration from createBlank must
        // be that large for this row.
        corruptPages(config());
    }
    // The only backup is Mon, so the restore must go past Tue and reach it.
    writeConfig(configBackup(QStringLiteral("Mon")), QStringLiteral("Mon"));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    const qsizetype exists = m_lines.indexOf("Vantorel.db exists ");
    QVERIFY(exists > 0);
    // Compaction fails, the bad copy is deleted and the Mon backup is copied back, as three
    // consecutive lines.
    QCOMPARE(m_lines.mid(exists + 1, 3),
             QStringList({"#### There were errors during compaction of vantorel.db ",
                          "Deleted bad copy of vantorel.db ",
                          "Successfully copied Backup_vantorelMon.db back to vantorel.db "}));
    QCOMPARE(markerOf(config()), QStringLiteral("Mon"));
    QCOMPARE(result.replacements.size(), 1);
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
}

void TestDatabaseMaintenance::damagedDatabaseWithoutBackupGetsTheTemplate()
{
    writeGarbage(config());
    writeMonitorLog(monitorLog(), QStringLiteral("System"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    // No backup exists at all, so each day is tried and none can be copied.
    const qsizetype errors = m_lines.indexOf("#### There were errors during compaction of vantorel.db ");
    QVERIFY(errors > 0);
    // The search ran past the seventh day, so the line names yesterday's backup again.
    QCOMPARE(m_lines.mid(errors + 1, 3),
             QStringList({"Deleted bad copy of vantorel.db ",
                          "#### Could not copy Backup_vantorelTue.db back to vantorel.db error 53",
                          "#### #### Another error 53 has occurred! Copy a Newvantorel.db instead... "}));
    // One replacement for the configuration database; the monitor log was sound and is not
    // reported.
    QCOMPARE(result.replacements.size(), 1);

    // The blank template is a database the client opens and brings up to date.
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    // The Comms table holding one row after the upgrade shows the template became a full
    // configuration.
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM Comms"), ConfigDatabase::db());
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    // Finishing the query leaves no active statement when the connection is closed.
    query.finish();
    ConfigDatabase::close();
}

void TestDatabaseMaintenance::onlyABackupOfThisSystemIsRestored_data()
{
    QTest::addColumn<bool>("damaged"); // else missing
    QTest::addColumn<QString>("warning");
    // The date and time are those set on the Wed backup below, shown in the dd/MM/yyyy format of
    // the locale set in initTestCase().
    const QString restored = QStringLiteral("its backup Backup_VantorelWed.db, made on 04/03/2026 18:30:05. "
                                            "Skipped: Backup_VantorelTue.db (damaged, or not a database of "
                                            "this system).");
    const QString title = QStringLiteral("The configuration database master/vantorel.db ");
    // A damaged live file and a missing one give different opening words but the same list of what
    // was restored and what was skipped.
    QTest::newRow("damaged") << true << title + "could not be used and was replaced by " + restored;
    QTest::newRow("missing") << false << title + "was missing and was restored from " + restored;
}

// A sound database of another program in the backup folder is passed over, though it bears
// yesterday's name: the older backup of this system is restored, and the next start's daily
// backup does not lose it. The warning names the file passed over and when the backup restored
// was made, as it may be a week old.
void TestDatabaseMaintenance::onlyABackupOfThisSystemIsRestored()
{
    QFETCH(bool, damaged);
    QFETCH(QString, warning);
    if (damaged)
        writeGarbage(config());
    // Bears yesterday's name, so it is tried first and must be rejected for not being a
    // configuration of this system.
    writeForeign(configBackup(QStringLiteral("Tue")));
    writeConfig(configBackup(QStringLiteral("Wed")), QStringLiteral("Genuine")); // today's name, tried last
    {
        QFile backup(configBackup(QStringLiteral("Wed")));
        QVERIFY(backup.open(QIODevice::ReadWrite));
        // The modification time is a week earlier than the fake clock, and the warning must report
        // this time, not the current one.
        QVERIFY(backup.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(18, 30, 5)),
                                   QFileDevice::FileModificationTime));
    }
    // The monitor log is missing, and a backup of another program is passed over there as well.
    writeForeign(site(QStringLiteral("SystemBackup/Backup_MonitorLogTue.db")));
    writeMonitorLog(site(QStringLiteral("SystemBackup/Backup_MonitorLogMon.db")), QStringLiteral("Monday"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QCOMPARE(markerOf(config()), QStringLiteral("Genuine"));
    // No log line may say the foreign Tue file was copied back.
    QVERIFY2(!m_lines.join('\n').contains(QStringLiteral("Backup_vantorelTue.db back")), qPrintable(m_lines.join('\n')));
    if (damaged)
        QVERIFY(m_lines.contains(QStringLiteral("Successfully copied Backup_vantorelWed.db back to vantorel.db ")));
    QCOMPARE(firstOrigin(monitorLog()), QStringLiteral("Monday"));
    // Two warnings in order: the configuration database first, then the monitor log.
    QCOMPARE(result.replacements.size(), 2);
    QCOMPARE(result.replacements.first(), warning);
    // The monitor-log warning names the Mon backup it used and ends with the skipped foreign Tue
    // file.
    QVERIFY2(result.replacements.last().contains(QStringLiteral("Backup_MonitorLogMon.db, made on ")) &&
                 result.replacements.last().endsWith(QStringLiteral(
                     " Skipped: Backup_MonitorLogTue.db (damaged, or not a database of this system).")),
             qPrintable(result.replacements.last()));

    // The next start backs the restored configuration up over its own source, unchanged in content.
    QVERIFY(!run().fatal);
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Genuine"));
    // A restore from a backup of this system leaves no keep-backups note, so the next start backs
    // up as usual.
    QVERIFY(!QFile::exists(config() + QStringLiteral(".keep-backups")));
}

void TestDatabaseMaintenance::doubtfulDatabaseNeverReplacesAGoodBackup_data()
{
    // True makes the live file another program's database; false makes it the blank template after
    // a failed restore.
    QTest::addColumn<bool>("foreignLive"); // else rebuilt from the template
    QTest::newRow("restored from a doubtful source") << true;
    QTest::newRow("rebuilt from the template") << false;
}

// A live database that is not known to be good (another program's file, put back by a restore
// that took any database for a backup; or a blank one from the template) is backed up on the
// days that hold no good backup, but never over the good one, also once the client has given it
// its tables; deleting the note lets the daily backup replace it again.
void TestDatabaseMaintenance::doubtfulDatabaseNeverReplacesAGoodBackup()
{
    QFETCH(bool, foreignLive);
    const QString good = configBackup(QStringLiteral("Wed"));
    // The note file beside the live database marks it as not known to be good.
    const QString note = config() + QStringLiteral(".keep-backups");
    writeMonitorLog(monitorLog(), QStringLiteral("System"));
    if (foreignLive) {
        // The live file is foreign while today's backup is a genuine configuration.
        writeForeign(config());
        writeConfig(good, QStringLiteral("Genuine"));
    } else {
        // Damaged with no usable backup: the blank template takes its place. The operator then
        // puts the site's good backup back into the backup folder by hand.
        writeGarbage(config());
        // The only backup the restore finds is foreign, so the template is used and the warning
        // names the skipped file.
        writeForeign(configBackup(QStringLiteral("Tue")));
        const DatabaseMaintenance::Result rebuilt = run();
        QVERIFY(!rebuilt.fatal);
        QVERIFY2(rebuilt.replacements.join('\n').contains(
                     QStringLiteral("replaced by a blank database. Skipped: Backup_VantorelTue.db (damaged, "
                                    "or not a database of this system).")),
                 qPrintable(rebuilt.replacements.join('\n')));
        // Written after the rebuild, as the operator's hand-restored good backup under today's
        // name.
        writeConfig(good, QStringLiteral("Genuine"));
    }
    // The good backup's bytes now, compared after each later run to show it was never overwritten.
    const QByteArray before = bytesOf(good);

    DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    // Same day, same name, yet the daily copy of the doubtful live file does not replace the good
    // backup.
    QCOMPARE(bytesOf(good), before);
    QVERIFY(m_lines.contains(QStringLiteral("#### Backup_VantorelWed.db is a good backup and was kept: "
                                            "Vantorel.db is not known to be good (vantorel.db.keep-backups) ")));
    // Exactly one notice, telling the operator the backup was kept and which note file to delete.
    QCOMPARE(result.notices.size(), 1);
    QVERIFY2(result.notices.first().startsWith(good + QStringLiteral(" was kept as it is")) &&
                 result.notices.first().contains(QStringLiteral("Delete ") + note),
             qPrintable(result.notices.first()));
    // The note stays until the operator removes it; the routine does not clear it itself.
    QVERIFY(QFile::exists(note));

    // The client brings the file up to date, so that it looks like a configuration; the good
    // backup is still kept, on that day and a week later.
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
    QVERIFY(!run().fatal);
    QCOMPARE(bytesOf(good), before);
    // Other days get their backup of it; those rotate as usual.
    Clock::setFake(Wednesday.addDays(1));
    QVERIFY(!run().fatal);
    QVERIFY(QFile::exists(configBackup(QStringLiteral("Thu"))));
    // The Thu backup is a copy of the live file, so its bytes differ from the good Wed backup.
    QVERIFY(bytesOf(configBackup(QStringLiteral("Thu"))) != before);
    // A week later it is Wednesday again, and the good Wed backup must still be kept.
    Clock::setFake(Wednesday.addDays(7));
    QVERIFY(!run().fatal);
    QCOMPARE(bytesOf(good), before);

    // Once the note is deleted, the daily backup replaces it as before.
    QVERIFY(QFile::remove(note));
    QVERIFY(!run().fatal);
    QVERIFY(bytesOf(good) != before);
    // The routine does not write the note again once the live file is backed up normally.
    QVERIFY(!QFile::exists(note));
}

void TestDatabaseMaintenance::lockedDatabaseIsLeftAlone_data()
{
    // True holds a write lock on the live file; false holds a read open during the run.
    QTest::addColumn<bool>("writing");
    QTest::newRow("another program writing") << true;
    QTest::newRow("another program reading") << false;
}

void TestDatabaseMaintenance::lockedDatabaseIsLeftAlone()
{
    QFETCH(bool, writing);
    writeConfig(config(), QStringLiteral("Live"));
    writeConfig(configBackup(QStringLiteral("Tue")), QStringLiteral("Tue"));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));

    {
        // This second connection stays open for the whole block, so run() finds the file in use.
        SqliteDatabase other(config(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY(other.isOpen());
        if (writing) {
            // An exclusive transaction locks the file until the COMMIT at the end of the block.
            QVERIFY(exec(other.db(), QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(exec(other.db(), QStringLiteral("UPDATE ProjectName SET ProjectName = 'Written'")));
        } else {
            // The query object lives until the block ends, keeping the read open while run() is
            // called.
            QSqlQuery read(QStringLiteral("SELECT count(*) FROM Macros"), other.db());
            QVERIFY(read.next());
        }

        const DatabaseMaintenance::Result result = run();
        QVERIFY(!result.fatal);
        QVERIFY(result.replacements.isEmpty());
        // The only notice is the one about the held file; nothing is replaced.
        QCOMPARE(result.notices.size(), 1);
        const qsizetype exists = m_lines.indexOf("Vantorel.db exists ");
        QVERIFY(exists > 0);
        QCOMPARE(m_lines.at(exists + 1),
                 QStringLiteral("#### Vantorel.db is held by another program. It was left as it is: not "
                                "compacted, not backed up "));
        QCOMPARE(m_lines.at(exists + 2), QStringLiteral(" "));
        // A held file is neither compacted nor backed up, so no Wednesday backup of it appears.
        QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
        // The monitor log is still looked after.
        QVERIFY(QFile::exists(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))));

        if (writing)
            QVERIFY(exec(other.db(), QStringLiteral("COMMIT")));
    }
    // Outside the block the other connection is closed; a committed write is kept and a read
    // changes nothing.
    QCOMPARE(markerOf(config()), writing ? QStringLiteral("Written") : QStringLiteral("Live"));
}

void TestDatabaseMaintenance::readOnlyDatabaseIsNeverReplaced()
{
    writeConfig(config(), QStringLiteral("Live"));
    writeConfig(configBackup(QStringLiteral("Tue")), QStringLiteral("Tue"));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));
    // Removing every write permission makes the live file read-only for this run.
    QVERIFY(QFile::setPermissions(config(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Raw bytes taken before the run show afterwards that the file was not rewritten.
    const QByteArray before = [this] {
        QFile f(config());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QVERIFY2(result.replacements.isEmpty(), qPrintable(result.replacements.join('\n')));
    QVERIFY2(result.notices.size() == 1, qPrintable(m_lines.join('\n')));
    QVERIFY2(result.notices.first().contains(QLatin1String("is read-only")) &&
                 result.notices.first().contains(config()),
             qPrintable(result.notices.first()));
    QVERIFY(m_lines.contains(QStringLiteral(
        "#### Vantorel.db is read-only. It was left as it is: not compacted, not backed up ")));
    QFile after(config());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(markerOf(config()), QStringLiteral("Live"));
    // A read-only file is not backed up either, so no Wednesday backup appears.
    QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
    // Gives the owner write permission back before cleanup removes the site folder.
    QFile::setPermissions(config(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestDatabaseMaintenance::missingMonitorLogIsRestoredNotCompacted()
{
    writeConfig(config(), QStringLiteral("Live"));
    // The monitor log itself is missing; only its Tuesday backup exists.
    writeMonitorLog(site(QStringLiteral("SystemBackup/Backup_MonitorLogTue.db")), QStringLiteral("Tuesday"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    // The monitor-log pass runs last, so its missing and restored lines are the final two of the
    // log.
    QCOMPARE(m_lines.mid(m_lines.size() - 2),
             QStringList({"#### #### No MonitorLog.db was found! Reverting to a previous backup instead... ",
                          "Successfully Rolled back to a previous backup!"}));
    QCOMPARE(firstOrigin(monitorLog()), QStringLiteral("Tuesday"));
    // A restored file is not compacted, so no Wednesday backup of the monitor log is made at this
    // start.
    QVERIFY(!QFile::exists(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))));
    // The configuration database was handled before.
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Live"));
}

void TestDatabaseMaintenance::freshInstallationGetsBothTemplates()
{
    // Nothing exists in the site folder before this run.
    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    // The doubled backslash is C++ escaping; the logged line reads "Create \Master Folder".
    const QStringList expected = {
        "Compact And Repair Routine Starts -->",
        "Create \\Master Folder",
        "Deleted Compact_vantorel (or it did not exist)",
        "Deleted Compact_Monitorlog (or it did not exist)",
        "#### #### No Vantorel.db was found! Reverting to a previous backup instead... ",
        "#### #### Previous backups no good. Copying a blank template database... ",
        "Blank Database successfully copied... ",
        " ",
        "...now do same for MonitorLog.db",
        "#### #### No MonitorLog.db was found! Reverting to a previous backup instead... ",
        "#### #### Previous backups no good. Copying a blank template database... ",
        "Blank Database successfully copied... ",
    };
    QCOMPARE(m_lines, expected);
    // A new site is not missing anything: one line says it was created, naming the files as
    // they are spelled, and no warning says a database was missing.
    QVERIFY2(result.replacements.isEmpty(), qPrintable(result.replacements.join('\n')));
    // A new site is reported through created, and the file names are shown with their on-disk
    // spelling.
    QCOMPARE(result.created, QStringLiteral("A new site was created in %1: master/vantorel.db and "
                                            "master/monitorlog.db are new, blank databases.")
                                 .arg(SiteFolder::root()));
    // Templates are not backed up on the first start, so the backup folder is absent or empty.
    QVERIFY(!QDir(site(QStringLiteral("SystemBackup"))).exists() ||
            QDir(site(QStringLiteral("SystemBackup"))).isEmpty());

    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
    // The monitor-log template has an EventLog table with Origin and Area columns, which the
    // insert below needs.
    QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
    QVERIFY(exec(MonitorLogDatabase::db(),
                 QStringLiteral("INSERT INTO EventLog (Origin, Area) VALUES ('Start', 1)")));
    MonitorLogDatabase::close();

    // The first backups appear at the next start.
    QVERIFY(!run().fatal);
    // Both databases now exist and are sound, so the second start makes today's backups.
    QVERIFY(QFile::exists(configBackup(QStringLiteral("Wed"))));
    QCOMPARE(firstOrigin(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))),
             QStringLiteral("Start"));
}

// A configuration written before the first start (by vantorel-demosite, or copied in from another
// PC) with no monitor log and no backup yet: the monitor log is created, not missing.
void TestDatabaseMaintenance::configurationMadeBeforeTheFirstStartIsANewSite()
{
    // Only the configuration exists; the monitor log and all backups are missing.
    writeConfig(config(), QStringLiteral("Prepared"));

    DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QVERIFY2(result.replacements.isEmpty(), qPrintable(result.replacements.join('\n')));
    // The created text names the new monitor log and the configuration that was already there.
    QCOMPARE(result.created, QStringLiteral("A new site was created in %1: master/monitorlog.db is a new, blank "
                                            "database beside the master/vantorel.db it was given.")
                                 .arg(SiteFolder::root()));
    QCOMPARE(markerOf(config()), QStringLiteral("Prepared"));
    QVERIFY(QFile::exists(monitorLog()));
    // The new blank monitor log is not marked as doubtful, so it is backed up normally later.
    QVERIFY(!QFile::exists(monitorLog() + QStringLiteral(".keep-backups")));

    // Once a client has started there, a missing monitor log is missing again.
    QVERIFY(QFile::remove(monitorLog()));
    // The routine has now run once at this site, so the missing monitor log is treated as missing,
    // not as part of a new site.
    result = run();
    QVERIFY(result.created.isEmpty());
    QCOMPARE(result.replacements.size(), 1);
    QVERIFY2(result.replacements.first().contains(QStringLiteral("was missing")),
             qPrintable(result.replacements.first()));
}

void TestDatabaseMaintenance::noDatabaseBackupOrTemplateIsFatal_data()
{
    // True leaves the configuration database missing; false writes it, so the monitor log is the
    // one that fails.
    QTest::addColumn<bool>("configMissing");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("firstMessageLine");
    QTest::newRow("configuration database")
        << true << "#### #### Could not copy in a blank database. Vantorel will not start successfully... "
        << "Vantorel could not locate the Master Database, backup databases or the blank template database "
           "with "
           "which to open.";
    QTest::newRow("monitor-log database")
        << false
        << "#### #### Could not copy in a blank Logging database. Vantorel will not start successfully... "
        << "Vantorel could not locate the Master Logging Database, backup databases or the blank template "
           "database with which to open.";
}

void TestDatabaseMaintenance::noDatabaseBackupOrTemplateIsFatal()
{
    QFETCH(bool, configMissing);
    QFETCH(QString, lastLine);
    QFETCH(QString, firstMessageLine);
    if (!configMissing)
        writeConfig(config(), QStringLiteral("Live"));
    // The only backup is garbage, so the restore finds nothing usable.
    writeGarbage(configBackup(QStringLiteral("Tue")));

    const DatabaseMaintenance::Result result =
        run([](DatabaseMaintenance::Database, const QString &) { return false; });
    QVERIFY(result.fatal);
    // The fatal message is the first line of the row followed by the same CRLF-separated closing
    // sentence for both databases.
    QCOMPARE(result.fatalMessage,
             firstMessageLine + "\r\nUnfortunately Vantorel can not continue loading. You will need to check "
                                "if Vantorel has been properly installed?");
    // The fatal line is the last one logged, so nothing more is done after the failure.
    QCOMPARE(m_lines.last(), lastLine);
    if (configMissing) {
        // The monitor-log database is not touched after a fatal configuration pass.
        QVERIFY(!m_lines.contains(QStringLiteral("...now do same for MonitorLog.db")));
        QVERIFY(!QFile::exists(config()));
    }
    // The monitor log is missing in both rows: never reached after a fatal configuration pass, and
    // not created when its own pass fails.
    QVERIFY(!QFile::exists(monitorLog()));
}

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatabaseMaintenance)
#include "tst_databasemaintenance.moc"
