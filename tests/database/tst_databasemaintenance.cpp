#include "configdatabase.h"
#include "databasemaintenance.h"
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    QVERIFY2(ConfigDatabase::createBlank(path, &error), qPrintable(error));
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWrite);
    QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO ProjectName (ProjectName) VALUES (?)"), {marker}));
}

QString markerOf(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    QSqlQuery query(QStringLiteral("SELECT ProjectName FROM ProjectName"), db.db());
    return query.next() ? query.value(0).toString() : QString();
}

void writeMonitorLog(const QString &path, const QString &origin)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteDatabase db(path, SqliteDatabase::Mode::Create);
    QVERIFY(exec(db.db(),
                 QStringLiteral("CREATE TABLE IF NOT EXISTS EventLog (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " Origin TEXT)")));
    QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO EventLog (Origin) VALUES (?)"), {origin}));
}

QString firstOrigin(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    QSqlQuery query(QStringLiteral("SELECT Origin FROM EventLog ORDER BY ID"), db.db());
    return query.next() ? query.value(0).toString() : QString();
}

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
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > 8192);
    file.seek(4096);
    file.write(QByteArray(int(file.size() - 4096), '\x5a'));
}

} // namespace

class TestDatabaseMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void compactsAndKeepsTodaysBackup();
    void missingDatabaseComesFromNewestUsableBackup_data();
    void missingDatabaseComesFromNewestUsableBackup();
    void damagedDatabaseIsReplaced_data();
    void damagedDatabaseIsReplaced();
    void damagedDatabaseWithoutBackupGetsTheTemplate();
    void lockedDatabaseIsLeftAlone_data();
    void lockedDatabaseIsLeftAlone();
    void readOnlyDatabaseIsNeverReplaced();
    void missingMonitorLogIsRestoredNotCompacted();
    void freshInstallationGetsBothTemplates();
    void noDatabaseBackupOrTemplateIsFatal_data();
    void noDatabaseBackupOrTemplateIsFatal();

private:
    DatabaseMaintenance::Result run(DatabaseMaintenance::TemplateMaker maker = {});
    QString site(const QString &relative) const { return m_site->path(relative); }
    QString config() const { return site(QStringLiteral("master/vantorel.db")); }
    QString monitorLog() const { return site(QStringLiteral("master/monitorlog.db")); }
    QString configBackup(const QString &day) const
    {
        return site(QStringLiteral("SystemBackup/Backup_Vantorel%1.db").arg(day));
    }

    std::unique_ptr<TempSite> m_site;
    std::unique_ptr<FakeClockGuard> m_clock;
    QStringList m_lines;
};

void TestDatabaseMaintenance::init()
{
    m_site = std::make_unique<TempSite>();
    QVERIFY(m_site->isValid());
    m_clock = std::make_unique<FakeClockGuard>(Wednesday);
    m_lines.clear();
}

void TestDatabaseMaintenance::cleanup()
{
    m_clock.reset();
    m_site.reset();
}

DatabaseMaintenance::Result TestDatabaseMaintenance::run(DatabaseMaintenance::TemplateMaker maker)
{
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
        for (int i = 0; i < 200; ++i)
            QVERIFY(exec(db.db(), QStringLiteral("INSERT INTO VersionHistory (Version) VALUES (?)"),
                         {QString(2000, QLatin1Char('v'))}));
        QVERIFY(exec(db.db(), QStringLiteral("DELETE FROM VersionHistory")));
    }
    writeMonitorLog(monitorLog(), QStringLiteral("System"));
    writeGarbage(site(QStringLiteral("master/Compact_Vantorel.db"))); // left by an interrupted start
    const qint64 sizeBefore = QFileInfo(config()).size();

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QVERIFY(result.replacements.isEmpty());
    QVERIFY(result.notices.isEmpty());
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

    QVERIFY(QFileInfo(config()).size() < sizeBefore);
    QCOMPARE(markerOf(config()), QStringLiteral("Live"));
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Live"));
    QCOMPARE(firstOrigin(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))),
             QStringLiteral("System"));
    for (const char *leftover : {"master/Compact_Vantorel.db", "master/Compact_MonitorLog.db",
                                 "master/vantorel.db-wal", "master/monitorlog.db-wal"})
        QVERIFY2(!QFile::exists(site(QString::fromLatin1(leftover))), leftover);

    // A second start on the same day replaces today's backup with the newer file.
    {
        SqliteDatabase db(config(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY(exec(db.db(), QStringLiteral("UPDATE ProjectName SET ProjectName = 'Later'")));
    }
    QVERIFY(!run().fatal);
    QVERIFY(m_lines.contains(QStringLiteral("Deleted Backup_VantorelWed.db")));
    QVERIFY(m_lines.contains(QStringLiteral("Deleted Backup_MonitorLogWed.db")));
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Later"));

    // The compacted file is the live database the client opens.
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
}

void TestDatabaseMaintenance::missingDatabaseComesFromNewestUsableBackup_data()
{
    QTest::addColumn<QStringList>("sound");   // backups that are good databases
    QTest::addColumn<QStringList>("garbage"); // backups that are not
    QTest::addColumn<QString>("restored");
    QTest::newRow("yesterday's first") << QStringList{"Tue", "Mon"} << QStringList{} << "Tue";
    QTest::newRow("yesterday's unreadable") << QStringList{"Mon"} << QStringList{"Tue"} << "Mon";
    QTest::newRow("today's name tried last") << QStringList{"Wed", "Thu"} << QStringList{} << "Thu";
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
    QCOMPARE(m_lines.at(missing + 1), QStringLiteral("Successfully Rolled back to a previous backup!"));
    QCOMPARE(m_lines.at(missing + 2), QStringLiteral(" "));
    QCOMPARE(markerOf(config()), restored);
    QCOMPARE(result.replacements.size(), 1);
    QVERIFY2(result.replacements.first().contains(QStringLiteral("Backup_Vantorel") + restored),
             qPrintable(result.replacements.first()));
    // Restored, not compacted: no backup of today is written at this start.
    if (!sound.contains(QStringLiteral("Wed")))
        QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
}

void TestDatabaseMaintenance::damagedDatabaseIsReplaced_data()
{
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
        corruptPages(config());
    }
    writeConfig(configBackup(QStringLiteral("Mon")), QStringLiteral("Mon"));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    const qsizetype exists = m_lines.indexOf("Vantorel.db exists ");
    QVERIFY(exists > 0);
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
    const qsizetype errors = m_lines.indexOf("#### There were errors during compaction of vantorel.db ");
    QVERIFY(errors > 0);
    // The search ran past the seventh day, so the line names yesterday's backup again.
    QCOMPARE(m_lines.mid(errors + 1, 3),
             QStringList({"Deleted bad copy of vantorel.db ",
                          "#### Could not copy Backup_vantorelTue.db back to vantorel.db error 53",
                          "#### #### Another error 53 has occurred! Copy a Newvantorel.db instead... "}));
    QCOMPARE(result.replacements.size(), 1);

    // The blank template is a database the client opens and brings up to date.
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QSqlQuery query(QStringLiteral("SELECT count(*) FROM Comms"), ConfigDatabase::db());
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    query.finish();
    ConfigDatabase::close();
}

void TestDatabaseMaintenance::lockedDatabaseIsLeftAlone_data()
{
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
        SqliteDatabase other(config(), SqliteDatabase::Mode::ReadWrite);
        QVERIFY(other.isOpen());
        if (writing) {
            QVERIFY(exec(other.db(), QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(exec(other.db(), QStringLiteral("UPDATE ProjectName SET ProjectName = 'Written'")));
        } else {
            QSqlQuery read(QStringLiteral("SELECT count(*) FROM Macros"), other.db());
            QVERIFY(read.next());
        }

        const DatabaseMaintenance::Result result = run();
        QVERIFY(!result.fatal);
        QVERIFY(result.replacements.isEmpty());
        QCOMPARE(result.notices.size(), 1);
        const qsizetype exists = m_lines.indexOf("Vantorel.db exists ");
        QVERIFY(exists > 0);
        QCOMPARE(m_lines.at(exists + 1),
                 QStringLiteral("#### Vantorel.db is held by another program. It was left as it is: not "
                                "compacted, not backed up "));
        QCOMPARE(m_lines.at(exists + 2), QStringLiteral(" "));
        QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
        // The monitor log is still looked after.
        QVERIFY(QFile::exists(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))));

        if (writing)
            QVERIFY(exec(other.db(), QStringLiteral("COMMIT")));
    }
    QCOMPARE(markerOf(config()), writing ? QStringLiteral("Written") : QStringLiteral("Live"));
}

void TestDatabaseMaintenance::readOnlyDatabaseIsNeverReplaced()
{
    writeConfig(config(), QStringLiteral("Live"));
    writeConfig(configBackup(QStringLiteral("Tue")), QStringLiteral("Tue"));
    writeMonitorLog(monitorLog(), QStringLiteral("System"));
    QVERIFY(QFile::setPermissions(config(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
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
    QVERIFY(!QFile::exists(configBackup(QStringLiteral("Wed"))));
    QFile::setPermissions(config(), QFile::ReadOwner | QFile::WriteOwner);
}

void TestDatabaseMaintenance::missingMonitorLogIsRestoredNotCompacted()
{
    writeConfig(config(), QStringLiteral("Live"));
    writeMonitorLog(site(QStringLiteral("SystemBackup/Backup_MonitorLogTue.db")), QStringLiteral("Tuesday"));

    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
    QCOMPARE(m_lines.mid(m_lines.size() - 2),
             QStringList({"#### #### No MonitorLog.db was found! Reverting to a previous backup instead... ",
                          "Successfully Rolled back to a previous backup!"}));
    QCOMPARE(firstOrigin(monitorLog()), QStringLiteral("Tuesday"));
    QVERIFY(!QFile::exists(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))));
    // The configuration database was handled before.
    QCOMPARE(markerOf(configBackup(QStringLiteral("Wed"))), QStringLiteral("Live"));
}

void TestDatabaseMaintenance::freshInstallationGetsBothTemplates()
{
    const DatabaseMaintenance::Result result = run();
    QVERIFY(!result.fatal);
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
    QCOMPARE(result.created, QStringLiteral("A new site was created in %1: master/vantorel.db and "
                                            "master/monitorlog.db are new, blank databases.")
                                 .arg(SiteFolder::root()));
    QVERIFY(!QDir(site(QStringLiteral("SystemBackup"))).exists() ||
            QDir(site(QStringLiteral("SystemBackup"))).isEmpty());

    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    ConfigDatabase::close();
    QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
    QVERIFY(exec(MonitorLogDatabase::db(),
                 QStringLiteral("INSERT INTO EventLog (Origin, Area) VALUES ('Start', 1)")));
    MonitorLogDatabase::close();

    // The first backups appear at the next start.
    QVERIFY(!run().fatal);
    QVERIFY(QFile::exists(configBackup(QStringLiteral("Wed"))));
    QCOMPARE(firstOrigin(site(QStringLiteral("SystemBackup/Backup_MonitorLogWed.db"))),
             QStringLiteral("Start"));
}

void TestDatabaseMaintenance::noDatabaseBackupOrTemplateIsFatal_data()
{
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
    writeGarbage(configBackup(QStringLiteral("Tue")));

    const DatabaseMaintenance::Result result =
        run([](DatabaseMaintenance::Database, const QString &) { return false; });
    QVERIFY(result.fatal);
    QCOMPARE(result.fatalMessage,
             firstMessageLine + "\r\nUnfortunately Vantorel can not continue loading. You will need to check "
                                "if Vantorel has been properly installed?");
    QCOMPARE(m_lines.last(), lastLine);
    if (configMissing) {
        // The monitor-log database is not touched after a fatal configuration pass.
        QVERIFY(!m_lines.contains(QStringLiteral("...now do same for MonitorLog.db")));
        QVERIFY(!QFile::exists(config()));
    }
    QVERIFY(!QFile::exists(monitorLog()));
}

QTEST_GUILESS_MAIN(TestDatabaseMaintenance)
#include "tst_databasemaintenance.moc"
