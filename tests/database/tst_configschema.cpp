/*
 * Checks the configuration database's layout against a hand-written list of tables and columns,
 * and checks the monitor log's EventLog table. Most tests call startSite, which builds the blank
 * template from ConfigSchema::definition() at ConfigDatabase::path() and then runs
 * ConfigDatabase::openAndUpgrade, so what they inspect is the template after one upgrade. A text
 * dump of the whole database compares the state before and after a second start. Other tests put
 * rows in to prove the constraints: case-blind names, refused duplicates, cascading group deletes,
 * keys not reused and defaults. ConfigDatabase is reached only through static calls, so cleanup
 * closes it before the temporary site is dropped.
 */
#include "configdatabase.h"
#include "configschema.h"
#include "databasetemplate.h"
#include "monitorlogdatabase.h"
#include "sqlitedatabase.h"
#include "sqltest.h"
#include "tempsite.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using SqlTest::exec;
using SqlTest::number;

namespace {

// Every table of the configuration database with its columns, as the tables are documented.
// Written out here on purpose: the test must not read the names from the code it checks.
const QList<QPair<QString, QString>> expectedTables = {
    {"Config", "areanames lightlevels events scheduler email customcode ddeability prismel rollcall macros "
               "directcontrol plan monitor sensorlog macrosrunning macrocorvessa macrowavfiles macroemail "
               "macrorunmacros macrocancelmacros macrocustomcodes macroprismel macrorollcall "
               "macrocorvessachannels buttonversion editbuttons enablemonitorlog MonitorLogMaxRecords "
               "LoadFromMonitorLog enablesensorlog SensorLogMaxRecords Latitude Longitude Timezone "
               "UserCanSaveLightingPresets UserCanSeekchannels enableenergyusage releaserate "
               "DoNotallowShutDown DayLightSaving"},
    {"Comms", "useTCP comport hostname secondaryhostname USB usbdelay baud1 databits1 parity1 stopbits1 "
              "comport1 comport2 comport3 comport4"},
    {"Password", "Password"},
    {"ProjectName", "ProjectName_ID ProjectName"},
    {"VersionHistory", "Version Date"},
    {"AreaNames", "Area_ID Area AreaName"},
    {"PresetNames", "Preset_ID Preset Area PresetName"},
    {"AreaChannels", "AreaChannels_ID Area Channel Channelname"},
    {"CustomCodes", "CustomCode_ID CustomCodeName CustomCode CustomCodeRS232"},
    {"Events", "EventName Area Preset Macro_ID CustomCode_ID"},
    {"Buttons", "Button_ID ButtonIndex Invisible Buttonlabel Macro_ID"},
    {"ButtonMultiState",
     "ButtonMultiState_ID ButtonIndex Area Preset CustomCode_ID ButtonLabel Colour Macro_ID"},
    {"Macros", "Macro_ID Macro Enabled Description MacroFolder_ID SortOrder"},
    {"MacroFolders", "MacroFolder_ID MacroFolder Description Parent_ID"},
    {"MacrosDetails", "MacroDetails_ID Macro_ID Corvessa_ID WAVfile_ID Email_ID CustomCode_ID "
                      "PrismelChannelLevel_ID SubMacro CancelMacro EnableMacro DisableMacro Rollcall Delay "
                      "TreeView_ID Description"},
    {"Corvessa", "Corvessa_ID Area Preset Fade Channel Level CorvessaRS232"},
    {"WAVfiles", "WAVfile_ID WAVFile"},
    {"Emails", "Email_ID EmailName Receipients Subject Message"},
    {"PrismelLightBox", "PrismelLightBox_ID PrismelBoxNumber Area Channel ChannelDesc"},
    {"PrismelChannelLevels",
     "PrismelChannelLevel_ID PrismelLightBox_ID ChannelLevel ChannelLevelDesc PrismelRS232"},
    {"Scheduler",
     "Scheduler_ID Macro_ID StartDate StartTime Hours Before Sunset RecurringDaily D1_EveryXdays "
     "D2_EveryWeekDay D3_EveryWeekEndDay RecurringWeekly W_EveryXweeks W_Mon W_Tues W_Wed "
     "W_Thurs W_Fri W_Sat W_Sun RecurringMonthly M1_EveryWhatDay M1_OfEveryXmonths "
     "M2_TheWhatDay M2_OfEveryWhatDay M2_OfEveryXmonths RecurringYearly Y1_EveryWhatDay "
     "Y1_OfEveryNameofMonth Y2_TheFirstSecondThirdFourthLast Y2_DayOfWeek "
     "Y2_OfEveryNameofMonth Disabled ExceptionsGroup_ID GroupDate Group_ID "
     "TheDateThisScheduleWasAdded"},
    {"ScheduleWorkspace", "Scheduler_ID StartDateTime Macro"},
    {"ScheduleGroups", "ScheduleGroup_ID ScheduleGroup"},
    {"ScheduleGroupDates", "ScheduleGroupDates_ID ScheduleGroup_ID ScheduleGroupDate"},
    {"Schedules", "SpecificDate"},
    {"TreeView", "TreeView_ID Label ChildOf Left Width Top Height WMFFile iconsize SortOrder"},
    {"WMFFiles", "WMFFile_ID WMFFile"},
    {"PlanIndicators", "PlanIndicator_ID WMFFile_ID Index IndicatorLEFT IndicatorTOP Area"},
    {"PlanAreaColours", "PlanAreaColour_ID WMFFile_ID Area DefaultColour"},
    {"PlanPresetColours", "PlanAreaColour_ID Preset Colour Icon"},
    {"PlanIndicatorChannels", "PlanIndicator_ID Channel Switching"},
    {"RollCall", "RollCallName Device_ID Boxnumber"},
    {"RollcallActions", "RollCall emailRecipients MacrotoRun"},
    {"DevicesInstalled", "BoxNumber Description Device_ID"},
    {"DeviceTypes", "Device_ID Device DeviceOpCode"},
    {"Sensors", "SensorBoxNum SensorDesc Calibration Lastcalibrated LogthisSensor"},
    {"SensorInterval", "SensorInterval"},
    {"LampFittings", "LampFitting_ID LampDescription RatedWattage Losses"},
    {"LampFittingsonChannel", "Area Channel Number LampFitting_ID"},
    {"LampProperties", "LampFitting_ID PowerPercentage Load"},
    {"LampInterpolations", "LampInterpolations_ID Lampfitting_ID InterpolatedPercentage InterpolatedLevel"},
    {"QUELT_Mapping", "QUELT_ID RoomNumber Area ChanneltoFlash"},
    {"QUELT_Timeshift", "QUELT_Timeshift_ID MinutesBefore MinutesAfter"},
};

// The tables that only the schema upgrade creates.
const QStringList upgradeTables = {"ProjectName", "QUELT_Mapping", "QUELT_Timeshift", "ScheduleGroups",
                                   "ScheduleGroupDates"};

// Lists the user tables, leaving out SQLite's own sqlite_% tables such as sqlite_sequence. ORDER
// BY uses SQLite's case-sensitive default, so callers that compare against their own lists sort
// both sides themselves.
QStringList tablesOf(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                   " AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                    db);
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QString columnsOf(QSqlDatabase db, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(table);
    query.exec();
    while (query.next())
        names << query.value(0).toString();
    return names.join(QLatin1Char(' '));
}

// The whole database as text: its schema and every row, for "nothing changed" comparisons.
QString dump(QSqlDatabase db)
{
    QStringList lines;
    QSqlQuery schema(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), db);
    while (schema.next())
        lines << schema.value(0).toString() + QLatin1Char(' ') + schema.value(1).toString() +
                     QLatin1Char(' ') + schema.value(2).toString();
    // sqlite_sequence is added back because tablesOf filters it out. Its counters hold the highest
    // AUTOINCREMENT key, so an upgrade that reset them shows up in the comparison.
    const QStringList tables = tablesOf(db) << QStringLiteral("sqlite_sequence");
    for (const QString &table : tables) {
        // The name is quoted as an identifier so it is read as a table name whatever it contains.
        QSqlQuery rows(QStringLiteral("SELECT * FROM \"%1\"").arg(table), db);
        while (rows.next()) {
            QStringList values;
            // Every column is turned into text and joined with '|'. A NULL and an empty string
            // print the same. There is no ORDER BY, so the comparison relies on an unchanged table
            // giving its rows back in the same order.
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Each slot runs on a fresh site made by init. The ConfigDatabase connection is closed again by
// cleanup.
class TestConfigSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void templateLeavesOutWhatTheUpgradeAdds();
    void freshSiteHasEveryTableAndColumn();
    void secondStartChangesNothing();
    void oneRowTablesHoldTheirRow();
    void lookupByNameIgnoresCase_data();
    void lookupByNameIgnoresCase();
    void uniqueNamesRefuseDuplicates_data();
    void uniqueNamesRefuseDuplicates();
    void groupRelationsCascade();
    void deletedKeyIsNeverReused();
    void missingDatabaseIsReported();
    void monitorLogHasEventLog();

private:
    // Brings a fresh site to the state the client sees after its first start.
    void startSite();

    // Temporary site directory for the current test. It is made in init and dropped in cleanup.
    std::unique_ptr<TempSite> m_site;
};

void TestConfigSchema::init()
{
    // A new site per test means every test starts with no database files.
    // missingDatabaseIsReported depends on this.
    m_site = std::make_unique<TempSite>();
    QVERIFY(m_site->isValid());
}

void TestConfigSchema::cleanup()
{
    // The shared connection is closed first, so the next test's openAndUpgrade starts closed and
    // the file is no longer open when the site's files go.
    ConfigDatabase::close();
    m_site.reset();
}

// As at a first start: maintenance puts the blank template in place, the client opens and upgrades it.
void TestConfigSchema::startSite()
{
    // Makes the site's master folder before the template is written to ConfigDatabase::path().
    QDir().mkpath(m_site->path(QStringLiteral("master")));
    QString error;
    QVERIFY2(DatabaseTemplate::create(ConfigSchema::definition(), ConfigDatabase::path(), &error),
             qPrintable(error));
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    // A first start on a fresh template is expected to raise no upgrade notices.
    QVERIFY(ConfigDatabase::upgradeNotices().isEmpty());
}

void TestConfigSchema::templateLeavesOutWhatTheUpgradeAdds()
{
    // The template goes to a separate file, not ConfigDatabase::path(), so the client's upgrade
    // never touches it.
    const QString file = m_site->path(QStringLiteral("Newvantorel.db"));
    QString error;
    QVERIFY2(DatabaseTemplate::create(ConfigSchema::definition(), file, &error), qPrintable(error));
    SqliteDatabase db(file);
    QVERIFY(db.isOpen());
    const QStringList tables = tablesOf(db.db());
    // expectedTables has 43 entries and five are upgrade-only, so the template must hold exactly
    // 38 tables.
    QCOMPARE(tables.size(), expectedTables.size() - upgradeTables.size());
    for (const QString &table : upgradeTables)
        QVERIFY2(!tables.contains(table), qPrintable(table));
    // columnsOf returns one joined string, so contains is a substring test. It is enough here
    // because no other column in these tables has these names inside it.
    QVERIFY(!columnsOf(db.db(), QStringLiteral("Macros")).contains(QStringLiteral("SortOrder")));
    QVERIFY(!columnsOf(db.db(), QStringLiteral("TreeView")).contains(QStringLiteral("SortOrder")));
    QVERIFY(!columnsOf(db.db(), QStringLiteral("Scheduler")).contains(QStringLiteral("ExceptionsGroup_ID")));

    // Creating over an existing file is refused and leaves the file alone.
    QVERIFY(!DatabaseTemplate::create(ConfigSchema::definition(), file, &error));
    // Only the file's existence is checked after the refused create, not its contents.
    QVERIFY(QFile::exists(file));
}

void TestConfigSchema::freshSiteHasEveryTableAndColumn()
{
    startSite();
    QSqlDatabase db = ConfigDatabase::db();
    QVERIFY(db.isOpen());

    QStringList expectedNames;
    // Columns are compared in order, so a right column in the wrong place also fails.
    for (const auto &[table, columns] : expectedTables) {
        expectedNames << table;
        QCOMPARE(columnsOf(db, table), columns);
    }
    // Both lists are sorted without regard to case because expectedTables is in documented order
    // and tablesOf uses SQLite's case-sensitive order.
    expectedNames.sort(Qt::CaseInsensitive);
    QStringList actual = tablesOf(db);
    actual.sort(Qt::CaseInsensitive);
    QCOMPARE(actual, expectedNames);

    QSqlQuery relations(QStringLiteral("SELECT \"table\", \"from\", \"to\", on_update, on_delete FROM "
                                       "pragma_foreign_key_list('Scheduler')"),
                        db);
    // Only the first foreign key of Scheduler is checked: its target table, its column, and
    // CASCADE on update and delete. The "to" column is read but not compared.
    QVERIFY(relations.next());
    QCOMPARE(relations.value(0).toString(), QStringLiteral("ScheduleGroups"));
    QCOMPARE(relations.value(1).toString(), QStringLiteral("ExceptionsGroup_ID"));
    QCOMPARE(relations.value(3).toString(), QStringLiteral("CASCADE"));
    QCOMPARE(relations.value(4).toString(), QStringLiteral("CASCADE"));
    QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM pragma_foreign_key_list('ScheduleGroupDates')")),
             1);
    QCOMPARE(number(db, QStringLiteral("PRAGMA foreign_keys")), 1);
    QSqlQuery mode(QStringLiteral("PRAGMA journal_mode"), db);
    QVERIFY(mode.next());
    // The journal mode is read back as lower-case "wal".
    QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
}

void TestConfigSchema::secondStartChangesNothing()
{
    startSite();
    // A row that uses the upgrade-added SortOrder column puts data into the dump and moves the
    // Macros counter in sqlite_sequence.
    QVERIFY(exec(ConfigDatabase::db(),
                 QStringLiteral("INSERT INTO Macros (Macro, SortOrder) VALUES ('startup', 1)")));
    const QString before = dump(ConfigDatabase::db());
    // Closing makes the next openAndUpgrade a full second start against the already-upgraded file.
    ConfigDatabase::close();

    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    QVERIFY(ConfigDatabase::upgradeNotices().isEmpty());
    // Any re-added column, reseeded default row or changed counter would change the schema text or
    // the rows.
    QCOMPARE(dump(ConfigDatabase::db()), before);
}

void TestConfigSchema::oneRowTablesHoldTheirRow()
{
    startSite();
    {
        // Kept inside a block so this copy of the handle no longer exists when
        // ConfigDatabase::close() runs.
        QSqlDatabase db = ConfigDatabase::db();
        // Each of these four tables holds exactly one row. QUELT_Timeshift is an upgrade-only
        // table, so the upgrade also seeds its row.
        for (const char *table : {"Config", "Comms", "SensorInterval", "QUELT_Timeshift"})
            QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))), 1);
        QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM DeviceTypes WHERE DeviceOpCode = 'A5'")), 1);
        QCOMPARE(number(db, QStringLiteral("SELECT SensorInterval FROM SensorInterval")), 0);
        QCOMPARE(number(db, QStringLiteral("SELECT buttonversion FROM Config")), 8);

        // The row of an edited-in-place table comes back when it was lost.
        QVERIFY(exec(db, QStringLiteral("DELETE FROM Comms")));
    }
    ConfigDatabase::close();
    QString error;
    QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    // usbdelay = 25 marks the restored default row, not just any row.
    QCOMPARE(number(ConfigDatabase::db(), QStringLiteral("SELECT count(*) FROM Comms WHERE usbdelay = 25")),
             1);
}

void TestConfigSchema::lookupByNameIgnoresCase_data()
{
    // Each row names a table and the column that holds its user-visible name.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("macro") << "Macros"
                           << "Macro";
    QTest::newRow("e-mail") << "Emails"
                            << "EmailName";
    QTest::newRow("custom code") << "CustomCodes"
                                 << "CustomCodeName";
    QTest::newRow("trigger") << "Events"
                             << "EventName";
    QTest::newRow("roll call") << "RollCall"
                               << "RollCallName";
    QTest::newRow("macro folder") << "MacroFolders"
                                  << "MacroFolder";
    QTest::newRow("schedule group") << "ScheduleGroups"
                                    << "ScheduleGroup";
    QTest::newRow("plan view") << "TreeView"
                               << "Label";
    QTest::newRow("lamp type") << "LampFittings"
                               << "LampDescription";
    QTest::newRow("sub-macro line") << "MacrosDetails"
                                    << "SubMacro";
}

void TestConfigSchema::lookupByNameIgnoresCase()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    startSite();
    QSqlDatabase db = ConfigDatabase::db();
    // Table and column can only be spliced in with arg because identifiers cannot be bound. The
    // value itself is bound.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, column),
                 {"Front Door"}));
    // The query names no collation, so the column's own collation decides the '=' match. An
    // all-case-swapped value must still find the one row.
    QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, column),
                    {"fRONT dOOR"}),
             1);
    // A longer name must not match, so the match is exact apart from case.
    QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, column),
                    {"Front Doors"}),
             0);
}

void TestConfigSchema::uniqueNamesRefuseDuplicates_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::newRow("macro name, other case")
        << "INSERT INTO Macros (Macro) VALUES (?)" << QVariantList{"Lobby On"} << QVariantList{"LOBBY ON"};
    QTest::newRow("folder name") << "INSERT INTO MacroFolders (MacroFolder) VALUES (?)"
                                 << QVariantList{"Floor 1"} << QVariantList{"floor 1"};
    QTest::newRow("group name") << "INSERT INTO ScheduleGroups (ScheduleGroup) VALUES (?)"
                                << QVariantList{"Holidays"} << QVariantList{"holidays"};
    // Group 1 is the group that the test inserts first, so this row's foreign key holds and only
    // the repeated date is refused.
    QTest::newRow("date in group")
        << "INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (?, ?)"
        << QVariantList{1, "2026-12-25"} << QVariantList{1, "2026-12-25"};
}

void TestConfigSchema::uniqueNamesRefuseDuplicates()
{
    QFETCH(QString, insert);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    startSite();
    QSqlDatabase db = ConfigDatabase::db();
    // On a fresh site this group gets id 1, which the "date in group" rows point at. Its name
    // differs from every name in the data rows.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES ('Group One')")));
    QVERIFY(exec(db, insert, first));
    // The second insert differs from the first only in case, or not at all, and must fail.
    QVERIFY(!exec(db, insert, second));
    // An empty group name is refused as well.
    QVERIFY(!exec(db, QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES ('')")));
}

void TestConfigSchema::groupRelationsCascade()
{
    startSite();
    QSqlDatabase db = ConfigDatabase::db();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES ('Holidays')")));
    // Only one group exists, so this single-value query returns its key.
    const qint64 group = number(db, QStringLiteral("SELECT ScheduleGroup_ID FROM ScheduleGroups"));
    QVERIFY(exec(db,
                 QStringLiteral("INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) "
                                "VALUES (?, '2026-12-25'), (?, '2026-12-26')"),
                 {group, group}));
    // Macro_ID 1 is accepted with no macros present. Only the exceptions group is tied to another
    // table in this test.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Scheduler (Macro_ID, ExceptionsGroup_ID) VALUES (1, ?)"),
                 {group}));
    // A NULL exceptions group is allowed, because foreign keys do not check NULL.
    QVERIFY(
        exec(db, QStringLiteral("INSERT INTO Scheduler (Macro_ID, ExceptionsGroup_ID) VALUES (2, NULL)")));
    // An exceptions group that names no group is refused.
    QVERIFY(!exec(db, QStringLiteral("INSERT INTO Scheduler (Macro_ID, ExceptionsGroup_ID) VALUES (3, ?)"),
                  {group + 100}));

    // Deleting the group cascades. Its 2 dates drop to 0, and of the 2 schedules only the one with
    // the NULL group stays, leaving 1.
    QVERIFY(exec(db, QStringLiteral("DELETE FROM ScheduleGroups WHERE ScheduleGroup_ID = ?"), {group}));
    QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM ScheduleGroupDates")), 0);
    QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM Scheduler")), 1);
}

void TestConfigSchema::deletedKeyIsNeverReused()
{
    startSite();
    QSqlDatabase db = ConfigDatabase::db();
    // On a fresh table these get consecutive keys, for example 1 and 2.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Macros (Macro) VALUES ('one'), ('two')")));
    const qint64 last = number(db, QStringLiteral("SELECT max(Macro_ID) FROM Macros"));
    QVERIFY(exec(db, QStringLiteral("DELETE FROM Macros WHERE Macro_ID = ?"), {last}));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Macros (Macro) VALUES ('three')")));
    // With keys 1 and 2, deleting 2 and inserting again must give 3, not 2. The key counter kept
    // in sqlite_sequence keeps the highest key ever used, not the current maximum.
    QCOMPARE(number(db, QStringLiteral("SELECT Macro_ID FROM Macros WHERE Macro = 'three'")), last + 1);
    // A new macro is enabled unless the editor says otherwise.
    QCOMPARE(number(db, QStringLiteral("SELECT Enabled FROM Macros WHERE Macro = 'three'")), 1);
}

void TestConfigSchema::missingDatabaseIsReported()
{
    QString error;
    // No startSite here, so no file exists and opening must fail, not create one.
    QVERIFY(!ConfigDatabase::openAndUpgrade(&error));
    // The error must name the file's path so the cause can be found.
    QVERIFY2(error.contains(ConfigDatabase::path()), qPrintable(error));
    QVERIFY(!QFile::exists(ConfigDatabase::path()));
    QVERIFY(!ConfigDatabase::db().isOpen());
}

void TestConfigSchema::monitorLogHasEventLog()
{
    QString error;
    // On a fresh site open succeeds and EventLog is there straight away, so opening creates the
    // log when it is missing.
    QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
    QCOMPARE(
        columnsOf(MonitorLogDatabase::db(), QStringLiteral("EventLog")),
        QStringLiteral("ID Origin Hexstring TimeDateStamp Macro Comments Area Preset AreaName PresetName "
                       "Channel ChannelName ChannelLevel"));
    // Quotes in the bound value must be stored as data, not parsed as SQL.
    QVERIFY(exec(MonitorLogDatabase::db(),
                 QStringLiteral("INSERT INTO EventLog (Origin, Comments) VALUES (?, ?)"),
                 {"System", "it's \"quoted\""}));
    MonitorLogDatabase::close();
    // Opening it again keeps its rows.
    QVERIFY2(MonitorLogDatabase::open(&error), qPrintable(error));
    // A count of 1 shows that reopening neither recreated the table nor cleared its rows.
    QCOMPARE(number(MonitorLogDatabase::db(), QStringLiteral("SELECT count(*) FROM EventLog")), 1);
    // Closed here because cleanup closes only ConfigDatabase.
    MonitorLogDatabase::close();
}

// Runs the tests with a console-only application object and no GUI.
QTEST_GUILESS_MAIN(TestConfigSchema)
#include "tst_configschema.moc"
