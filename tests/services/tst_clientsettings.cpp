/*
 * Checks that ClientSettings reads the one Config row, the ProjectName row, the Comms row and the
 * per-user store into its fields, and what each field holds when a value is missing, NULL or not
 * understood. init builds a fresh ConfigSite, then opens and upgrades its database. Each test
 * writes rows through exec and setConfig, or keys through QSettings, and then reads them back
 * through loaded() or loadComms. cleanup closes the database, clears the per-user store and drops
 * the site, so no test sees another's rows or keys.
 */
#include "clientsettings.h"
#include "configdatabase.h"
#include "configsite.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The settings object read at start-up from Config, ProjectName and the per-user store.
class TestClientSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;

    // Runs one statement on the config database, binding values by position in list order. A
    // failed prepare or exec fails the test with the driver's error text; for exec, the SQL is
    // added to the message. Like any QVERIFY outside a test slot, a failure returns only from this
    // helper.
    static void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
    }

    // Config holds exactly one row, with the given columns set.
    static void setConfig(const QVariantMap &columns)
    {
        // Emptying the table and inserting a DEFAULT VALUES row leaves one row holding the schema
        // defaults. Each UPDATE below has no WHERE, so it relies on that single row. Columns not
        // named in the map keep their defaults.
        exec(QStringLiteral("DELETE FROM Config"));
        exec(QStringLiteral("INSERT INTO Config DEFAULT VALUES"));
        // The column name is spliced into the SQL text because names cannot be bound; the value is
        // still bound.
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            exec(QStringLiteral("UPDATE Config SET %1 = ?").arg(it.key()), {it.value()});
    }

    // A failed load is only logged, and the object is returned as load left it. The no-row test
    // reads its initial values this way.
    static ClientSettings loaded()
    {
        ClientSettings settings;
        QString error;
        if (!settings.load(ConfigDatabase::db(), &error))
            qWarning("%s", qPrintable(error));
        return settings;
    }

private slots:
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
    }

    void cleanup()
    {
        ConfigDatabase::close();
        // Clearing the per-user store here stops keys written by userSwitches or the comms tests
        // from reaching the next test.
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
        m_site.reset();
    }

    // With both tables empty, load has nothing to read, so each value checked below is the one a
    // ClientSettings has before any row is read.
    void withoutConfigRowEverySettingKeepsItsInitialValue()
    {
        exec(QStringLiteral("DELETE FROM Config"));
        exec(QStringLiteral("DELETE FROM ProjectName"));
        const ClientSettings s = loaded();
        // Walks every switch index from 0 to SwitchCount - 1. A failure message names the switch's
        // database column.
        for (int i = 0; i < ClientSettings::SwitchCount; ++i)
            QVERIFY2(!s.isOn(ClientSettings::Switch(i)), qPrintable(ClientSettings::column(ClientSettings::Switch(i))));
        QCOMPARE(s.buttonVersion, 8);
        QVERIFY(!s.editButtons);
        QVERIFY(s.enableMonitorLog);
        QVERIFY(s.enableSensorLog);
        QVERIFY(s.userCanSaveLevels);
        QVERIFY(s.userCanSeekChannels);
        QVERIFY(!s.enableEnergyUsage);
        QVERIFY(!s.doNotAllowShutdown);
        QCOMPARE(s.latitude, QStringLiteral("31.8"));
        QCOMPARE(s.northSouth, QStringLiteral("South"));
        QCOMPARE(s.longitude, QStringLiteral("115.95"));
        QCOMPARE(s.eastWest, QStringLiteral("East"));
        QCOMPARE(s.timeZone, QStringLiteral("8"));
        QVERIFY(!s.timeZoneFromSystem);
        QCOMPARE(s.releaseRate, QString());
        QCOMPARE(s.loadFromMonitorLog, QString());
        QCOMPARE(s.monitorRowsReloaded(), 0);
        QCOMPARE(s.projectName, QString());
    }

    // One row carrying every column at once. Latitude is stored signed, and the loaded text keeps
    // only its size while the sign picks the side: -33.87 gives "33.87" and South. Longitude 151.2
    // gives "West". Integers come back as text ("500"), and monitorRowsReloaded turns "500" back
    // into 500. timeZoneFromSystem is true here although no time-zone column is set; with no row
    // at all it is false.
    void storedRow()
    {
        setConfig({{"areanames", 1}, {"macrorollcall", 1}, {"monitor", 0}, {"buttonversion", 24},
                   {"editbuttons", 1}, {"enablemonitorlog", 0}, {"LoadFromMonitorLog", 500},
                   {"MonitorLogMaxRecords", 20000}, {"enablesensorlog", 1}, {"Latitude", -33.87},
                   {"Longitude", 151.2}, {"UserCanSaveLightingPresets", 0}, {"UserCanSeekchannels", 1},
                   {"enableenergyusage", 1}, {"releaserate", 120}, {"DoNotallowShutDown", 1}});
        // ProjectName is emptied first so that exactly one name, "Town Hall", is there to be read.
        exec(QStringLiteral("DELETE FROM ProjectName"));
        exec(QStringLiteral("INSERT INTO ProjectName (ProjectName) VALUES (?)"), {QStringLiteral("Town Hall")});

        const ClientSettings s = loaded();
        QVERIFY(s.isOn(ClientSettings::Switch::AreaNames));
        QVERIFY(s.isOn(ClientSettings::Switch::MacroRollCall));
        QVERIFY(!s.isOn(ClientSettings::Switch::Monitor));
        QCOMPARE(s.buttonVersion, 24);
        QVERIFY(s.editButtons);
        QVERIFY(!s.enableMonitorLog);
        QCOMPARE(s.loadFromMonitorLog, QStringLiteral("500"));
        QCOMPARE(s.monitorRowsReloaded(), 500);
        QCOMPARE(s.maxMonitorLogRecords, QStringLiteral("20000"));
        QVERIFY(s.enableSensorLog);
        QCOMPARE(s.latitude, QStringLiteral("33.87"));
        QCOMPARE(s.northSouth, QStringLiteral("South"));
        QCOMPARE(s.longitude, QStringLiteral("151.2"));
        QCOMPARE(s.eastWest, QStringLiteral("West"));
        QVERIFY(s.timeZoneFromSystem);
        QVERIFY(!s.userCanSaveLevels);
        QVERIFY(s.userCanSeekChannels);
        QVERIFY(s.enableEnergyUsage);
        QCOMPARE(s.releaseRate, QStringLiteral("120"));
        QVERIFY(s.doNotAllowShutdown);
        QCOMPARE(s.projectName, QStringLiteral("Town Hall"));
    }

    // Each row sets only one Config column, while a row with defaults exists, and names which
    // loaded field to read. QVariant() binds NULL, so "missing" means NULL in an existing row, not
    // an absent row. A stored 6 for buttonversion loads as 8, while 4 stays 4. A release rate of 0
    // or NULL loads as "80", and 20 stays. A NULL energy column counts as on, although with no row
    // at all enableEnergyUsage is false.
    void singleValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("6 buttons is the 8-button layout") << "buttonversion" << QVariant(6) << "buttons" << "8";
        QTest::newRow("4 buttons") << "buttonversion" << QVariant(4) << "buttons" << "4";
        QTest::newRow("release rate 0 loads as 80") << "releaserate" << QVariant(0) << "release" << "80";
        QTest::newRow("missing release rate loads as 80") << "releaserate" << QVariant() << "release" << "80";
        QTest::newRow("release rate 20 stays 20") << "releaserate" << QVariant(20) << "release" << "20";
        QTest::newRow("north latitude") << "Latitude" << QVariant(12) << "northSouth" << "North";
        QTest::newRow("missing energy switch counts as on") << "enableenergyusage" << QVariant() << "energy" << "1";
        QTest::newRow("missing shutdown lock counts as off") << "DoNotallowShutDown" << QVariant() << "lock" << "0";
    }

    void singleValues()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        setConfig({{column, stored}});
        const ClientSettings s = loaded();
        // Maps each setting name to its loaded field as text; bools go through QString::number, so
        // they read "1" or "0".
        const QHash<QString, QString> actual = {
            {QStringLiteral("buttons"), QString::number(s.buttonVersion)},
            {QStringLiteral("release"), s.releaseRate},
            {QStringLiteral("northSouth"), s.northSouth},
            {QStringLiteral("energy"), QString::number(s.enableEnergyUsage)},
            {QStringLiteral("lock"), QString::number(s.doNotAllowShutdown)},
        };
        // An unknown setting name gives an empty string, so the compare fails rather than passing
        // silently.
        QCOMPARE(actual.value(setting), expected);
    }

    // Absent keys leave SMS and the watchdog off and the plan view locked. "1"/"0" and true/false
    // in any case are read. Any other value keeps that key's default and adds one warning, in the
    // order EnableSMS, useWatchDog, LockPlanview, naming the group, key, value and the state
    // taken.
    void userSwitches_data()
    {
        QTest::addColumn<QVariant>("sms");
        QTest::addColumn<QVariant>("watchdog");
        QTest::addColumn<QVariant>("planview");
        QTest::addColumn<bool>("smsOn");
        QTest::addColumn<bool>("watchdogOn");
        QTest::addColumn<bool>("planviewLocked");
        QTest::addColumn<QStringList>("warnings");
        // A watchdog reboots the PC: it is never on unless the operator chose it.
        QTest::newRow("absent") << QVariant() << QVariant() << QVariant() << false << false << true << QStringList{};
        QTest::newRow("all on") << QVariant("1") << QVariant("1") << QVariant("1") << true << true << true
                                << QStringList{};
        QTest::newRow("all off") << QVariant("0") << QVariant("0") << QVariant("0") << false << false << false
                                 << QStringList{};
        QTest::newRow("words, any case") << QVariant("true") << QVariant("TRUE") << QVariant("False") << true << true
                                         << false << QStringList{};
        // Not a switch: the default stays, and the operator hears which key.
        QTest::newRow("not a switch")
            << QVariant("yes") << QVariant("2") << QVariant("off") << false << false << true
            << QStringList{
                   "The setting Client/EnableSMS=yes is not a switch (1/0 or true/false); it is taken as off",
                   "The setting Client/useWatchDog=2 is not a switch (1/0 or true/false); it is taken as off",
                   "The setting Client/LockPlanview=off is not a switch (1/0 or true/false); it is taken as on"};
    }

    void userSwitches()
    {
        QFETCH(QVariant, sms);
        QFETCH(QVariant, watchdog);
        QFETCH(QVariant, planview);
        QFETCH(bool, smsOn);
        QFETCH(bool, watchdogOn);
        QFETCH(bool, planviewLocked);
        QFETCH(QStringList, warnings);
        {
            // The store lives in its own scope, so it is destroyed and its writes are saved before
            // loadUserSwitches reads them.
            QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
            store.beginGroup(QStringLiteral("Client"));
            // Skips invalid values, so the "absent" cases leave the key unset; cleanup already
            // removed any earlier value.
            const auto put = [&store](const QString &key, const QVariant &v) {
                if (v.isValid())
                    store.setValue(key, v);
            };
            put(QStringLiteral("EnableSMS"), sms);
            put(QStringLiteral("useWatchDog"), watchdog);
            put(QStringLiteral("LockPlanview"), planview);
        }
        ClientSettings s;
        // Reads only the per-user store; no database is opened for this.
        s.loadUserSwitches();
        QCOMPARE(s.enableSms, smsOn);
        QCOMPARE(s.useWatchDog, watchdogOn);
        QCOMPARE(s.lockPlanview, planviewLocked);
        QCOMPARE(s.userSwitchWarnings, warnings);
    }
    // The comport column holds either a number or a device path, and the path's surrounding spaces
    // are dropped. The names text is split on commas, so "ttyUSB0, /dev/serial/by-id/adapter"
    // gives " /dev/serial/by-id/adapter" with a leading space, which loads trimmed.
    void commsRowAndPortNames_data()
    {
        QTest::addColumn<QVariant>("comport");
        QTest::addColumn<QString>("names"); // the per-user SerialPortNames, "" = none
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("portNames");
        QTest::newRow("number") << QVariant(3) << ""
                                << "3" << QStringList{};
        QTest::newRow("device path") << QVariant(QStringLiteral(" /tmp/velonbus ")) << ""
                                     << "/tmp/velonbus" << QStringList{};
        QTest::newRow("number with the operator's names")
            << QVariant(2) << "ttyUSB0, /dev/serial/by-id/adapter"
            << "2" << QStringList{"ttyUSB0", "/dev/serial/by-id/adapter"};
    }

    void commsRowAndPortNames()
    {
        QFETCH(QVariant, comport);
        QFETCH(QString, names);
        QFETCH(QString, port);
        QFETCH(QStringList, portNames);
        // The UPDATE has no WHERE and sets the site's Comms row. Baud 19200, parity 'even', 7 data
        // bits and 2 stop bits come back from settingsText as "19200,e,7,2": the parity word
        // shrinks to its first letter.
        exec(QStringLiteral(
                 "UPDATE Comms SET comport = ?, baud1 = '19200', parity1 = 'even', databits1 = '7', "
                 "stopbits1 = '2', USB = 1, usbdelay = 40, useTCP = 0"),
             {comport});
        // releaserate lives in Config, not Comms. loaded() reads it first, and it reaches
        // serial.releaseRateMs as 120.
        setConfig({{"releaserate", 120}});
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        // Any earlier SerialPortNames is removed, so the "none" rows really load an empty list.
        store.remove(QStringLiteral("Client/SerialPortNames"));
        if (!names.isEmpty())
            store.setValue(QStringLiteral("Client/SerialPortNames"), names.split(QLatin1Char(',')));
        store.setValue(QStringLiteral("Client/MaxEchoWrites"), QStringLiteral("4"));
        // sync writes the keys out before ClientSettings opens its own view of the store.
        store.sync();

        ClientSettings settings = loaded();
        QString error;
        QVERIFY2(settings.loadComms(ConfigDatabase::db(), &error), qPrintable(error));
        QVERIFY(!settings.useTcp);
        const SerialSettings serial = settings.serialSettings();
        QCOMPARE(serial.comPort, port);
        QCOMPARE(serial.portNames, portNames);
        QCOMPARE(serial.settingsText(), QStringLiteral("19200,e,7,2"));
        QVERIFY(serial.usbAdapter);
        QCOMPARE(serial.usbDelayMs, 40);
        QCOMPARE(serial.releaseRateMs, 120);
        QCOMPARE(serial.maxEchoWrites, 4);
    }

    // With the Client group removed and the Comms row as a new site has it: port "1",
    // "9600,n,8,1", no USB adapter, a 25 ms delay, 10 echo writes and no port names.
    void commsDefaultsOfANewSite()
    {
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).remove(QStringLiteral("Client"));
        ClientSettings settings = loaded();
        QString error;
        QVERIFY2(settings.loadComms(ConfigDatabase::db(), &error), qPrintable(error));
        const SerialSettings serial = settings.serialSettings();
        QCOMPARE(serial.comPort, QStringLiteral("1"));
        QCOMPARE(serial.settingsText(), QStringLiteral("9600,n,8,1"));
        QVERIFY(!serial.usbAdapter);
        QCOMPARE(serial.usbDelayMs, 25);
        QCOMPARE(serial.maxEchoWrites, 10);
        QVERIFY(serial.portNames.isEmpty());
    }

    // One object is loaded twice. The second loadComms replaces the network fields: the hosts come
    // from Comms, and the local bind address comes from the per-user key VTTCPIPLocalIP.
    void networkComms()
    {
        ClientSettings s;
        QString error;
        QVERIFY2(s.loadComms(ConfigDatabase::db(), &error), qPrintable(error));
        QVERIFY(!s.useTcp); // a new site uses a serial port
        QVERIFY(s.primaryServerHost.isEmpty());
        QVERIFY(s.localBindIP.isEmpty());

        exec(QStringLiteral("UPDATE Comms SET useTCP = 1, hostname = ?, secondaryhostname = ?"),
             {QStringLiteral("busserver"), QStringLiteral("10.0.0.7")});
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/VTTCPIPLocalIP"), QStringLiteral("10.0.0.5"));
        QVERIFY2(s.loadComms(ConfigDatabase::db(), &error), qPrintable(error));
        QVERIFY(s.useTcp);
        QCOMPARE(s.primaryServerHost, QStringLiteral("busserver"));
        QCOMPARE(s.secondaryServerHost, QStringLiteral("10.0.0.7"));
        QCOMPARE(s.localBindIP, QStringLiteral("10.0.0.5"));
    }
};

QTEST_GUILESS_MAIN(TestClientSettings)
#include "tst_clientsettings.moc"
