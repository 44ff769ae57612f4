/*
 * Tests the Comms page's rules through IpQuad, SettingRanges, SerialPortProbe, CommsSettings and
 * ConfigSaver, each against a blank configuration database that init opens and cleanup closes
 * around every test function. A request for OK starts from the Comms row as loaded and changes
 * only what the test sets, so any column it leaves alone is expected back unchanged.
 * ConfigSaver::save takes hooks for OK's side steps (applying permissions, fetching the comms
 * method again, deciding whether an address belongs to this PC), which lets a test record the
 * order of these steps or decide their answers. MessageBoxRecorder collects the boxes that save
 * shows so their texts and icons can be compared.
 */
#include "clientsettings.h"
#include "commssettings.h"
#include "configsaver.h"
#include "ipquad.h"
#include "messageboxrecorder.h"
#include "openconfigsite.h"
#include "serialportprobe.h"
#include "settingranges.h"
#include "sqltest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The Comms page's checks and stores without the dialog: server addresses, the two ranges that act
// when a box is left, the port probe, the comms row, and the order and refusals of OK.
class TestCommsChecks : public QObject
{
    Q_OBJECT

    std::unique_ptr<OpenConfigSite> m_site;

    // This is the connection opened for the current OpenConfigSite, so it is only usable between
    // init and cleanup.
    static QSqlDatabase db() { return ConfigDatabase::db(); }
    // Reads one column of the Comms table, which these tests treat as a single row.
    static QVariant commsColumn(const QString &column)
    {
        return SqlTest::value(db(), QStringLiteral("SELECT %1 FROM Comms").arg(column));
    }

    static ConfigSaver::Request serialRequest(const QString &port)
    {
        ConfigSaver::Request request;
        QString error;
        // Starting from the stored row means every column the request does not set is saved back
        // as it was.
        request.comms.load(db(), &error);
        request.comms.useTcp = false;
        request.comms.comport = port;
        return request;
    }

    static ConfigSaver::Request networkRequest(const QString &primary, const QString &secondary = {})
    {
        // Port 1 stays set underneath the TCP choice; networkSave checks that comport is still 1
        // after saving.
        ConfigSaver::Request request = serialRequest(QStringLiteral("1"));
        request.comms.useTcp = true;
        request.comms.hostname = primary;
        request.comms.secondaryHostname = secondary;
        request.localIp = QStringLiteral("127.0.0.1");
        return request;
    }

private slots:
    void init()
    {
        // Each test gets a new site with its own blank database.
        m_site = std::make_unique<OpenConfigSite>();
        QVERIFY2(m_site->isOpen(), qPrintable(m_site->openError()));
    }
    // Destroying the site closes the database and clears the per-user store, so no test sees what
    // the previous one wrote.
    void cleanup() { m_site.reset(); }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("ordinary") << "10.0.0.1" << true << "10.0.0.1";
        // Leading zeros are dropped from each part, so 010 becomes 10 and is not read as octal 8.
        QTest::newRow("leading zeros") << "010.0.0.5" << true << "10.0.0.5";
        // Only the first four parts count; a fifth is dropped without refusing the address.
        QTest::newRow("fifth part ignored") << "10.0.0.1.9" << true << "10.0.0.1";
        // A 0 in the first or last part, or 255 in any part, makes the address invalid, but
        // normalised is still filled in.
        QTest::newRow("last part 0") << "192.168.1.0" << false << "192.168.1.0";
        QTest::newRow("first part 0") << "0.1.2.3" << false << "0.1.2.3";
        QTest::newRow("255 never") << "10.0.0.255" << false << "10.0.0.255";
        QTest::newRow("middle 255") << "10.255.0.1" << false << "10.255.0.1";
        QTest::newRow("three parts") << "10.0.0" << false << "10.0.0.0";
        QTest::newRow("a computer name") << "lightserver" << false << "0.0.0.0";
        QTest::newRow("top of the range") << "254.254.254.254" << true << "254.254.254.254";
    }

    void serverAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, normalised);
        const IpQuad::Result result = IpQuad::check(text);
        QCOMPARE(result.valid, valid);
        QCOMPARE(result.normalised, normalised);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // The release rate is held between 50 and 300: 10 goes up to 50, 500 comes down to 300,
        // and text without a number is treated like a value below the range.
        QTest::newRow("rate 10") << "rate"
                                 << "10"
                                 << "50";
        QTest::newRow("rate 500") << "rate"
                                  << "500"
                                  << "300";
        QTest::newRow("rate without a number") << "rate"
                                               << "fast"
                                               << "50";
        QTest::newRow("rate 120 stays") << "rate"
                                        << "120"
                                        << "120";
        QTest::newRow("rate 300 stays") << "rate"
                                        << "300"
                                        << "300";
        // Monitor rows are held between 0 and 10000, but text without a number is left as typed,
        // unlike the release rate.
        QTest::newRow("rows -5") << "rows"
                                 << "-5"
                                 << "0";
        QTest::newRow("rows 25000") << "rows"
                                    << "25000"
                                    << "10000";
        QTest::newRow("rows 10000 stays") << "rows"
                                          << "10000"
                                          << "10000";
        QTest::newRow("rows without a number stay") << "rows"
                                                    << "many"
                                                    << "many";
    }

    void ranges()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        // Both range functions take text and return text, so the result is compared as a string.
        QCOMPARE(box == QStringLiteral("rate") ? SettingRanges::releaseRate(typed)
                                               : SettingRanges::monitorRows(typed),
                 after);
    }

    // Ports that exist are opened to see whether they can be; the live port never is.
    void portProbe()
    {
        QTemporaryDir devices;
        // probe lists the files in the folder given to setDeviceFolder, which here holds ttyS0,
        // ttyS2 and ttyUSB1.
        for (const char *name : {"ttyS0", "ttyS2", "ttyUSB1"}) {
            QFile f(devices.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        SerialPortProbe probe;
        probe.setDeviceFolder(devices.path());
        probe.setLivePort(devices.filePath(QStringLiteral("ttyS2")));
        // The opener records each device that probe tries to open and reports success for ttyS0
        // only.
        probe.setOpener([&](const QString &device) {
            opened << QFileInfo(device).fileName();
            return device.endsWith(QStringLiteral("ttyS0"));
        });
        const QList<SerialPortProbe::Port> ports = probe.probe();
        // Sixteen ports are listed whether or not a device exists for them; here port n matches
        // the file whose suffix is n − 1 (ttyS0 is 1, ttyUSB1 is 2, ttyS2 is 3).
        QCOMPARE(ports.size(), 16);
        // ttyS2 is the live port, so only two opens happen, in port order.
        QCOMPARE(opened, (QStringList{QStringLiteral("ttyS0"), QStringLiteral("ttyUSB1")}));
        // A port that opened, or the live one, shows just its number; " x" marks a port that
        // failed to open or has no device.
        QCOMPARE(ports.at(0).text(), QStringLiteral("1"));
        QCOMPARE(ports.at(1).text(), QStringLiteral("2 x")); // ttyUSB1 will not open
        QCOMPARE(ports.at(2).text(), QStringLiteral("3"));   // the live link
        QCOMPARE(ports.at(3).text(), QStringLiteral("4 x")); // no device at all
    }

    void serialSave()
    {
        CommsSettings comms;
        QString error;
        QVERIFY(comms.load(db(), &error));
        // The " x" marker from the port list is dropped when saving, so "3 x" is stored as 3.
        comms.comport = QStringLiteral("3 x");
        comms.baud = QStringLiteral("4800");
        comms.usb = true;
        // An empty USB delay is replaced by 25, both in the table and in the comms object itself.
        comms.usbDelay = QString();
        QVERIFY2(comms.saveSerial(db(), &error), qPrintable(error));
        QCOMPARE(comms.usbDelay, QStringLiteral("25"));
        QCOMPARE(commsColumn(QStringLiteral("comport")).toInt(), 3);
        QCOMPARE(commsColumn(QStringLiteral("baud1")).toString(), QStringLiteral("4800"));
        QCOMPARE(commsColumn(QStringLiteral("usbdelay")).toInt(), 25);
        QCOMPARE(commsColumn(QStringLiteral("USB")).toInt(), 1);
        QCOMPARE(commsColumn(QStringLiteral("useTCP")).toInt(), 0);

        // A device path is kept as it is.
        comms.comport = QStringLiteral("/dev/ttyUSB0");
        // A path that is not a plain number goes into comport as text and loads back unchanged.
        QVERIFY(comms.saveSerial(db(), &error));
        QCOMPARE(commsColumn(QStringLiteral("comport")).toString(), QStringLiteral("/dev/ttyUSB0"));
        CommsSettings again;
        QVERIFY(again.load(db(), &error));
        QCOMPARE(again.comport, QStringLiteral("/dev/ttyUSB0"));
    }

    void okRefusals_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("portOrPrimary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("message");
        // A port of 0 counts the same as no port at all.
        QTest::newRow("serial without a port") << false << ""
                                               << "" << ConfigSaver::NoPortMessage;
        QTest::newRow("serial, port 0") << false << "0"
                                        << "" << ConfigSaver::NoPortMessage;
        QTest::newRow("network without a server") << true << ""
                                                  << "" << ConfigSaver::NoServerMessage;
        // A computer name gets the invalid-IP message rather than the no-server one, since only
        // dotted numbers pass IpQuad::check.
        QTest::newRow("network, a computer name") << true << "lightserver"
                                                  << "" << IpQuad::InvalidMessage;
        // The secondary server is checked too: its 255 refuses OK even though the primary is
        // valid.
        QTest::newRow("network, bad secondary") << true << "10.0.0.1"
                                                << "10.0.0.255" << IpQuad::InvalidMessage;
    }

    // A refused OK stores nothing at all.
    void okRefusals()
    {
        QFETCH(bool, network);
        QFETCH(QString, portOrPrimary);
        QFETCH(QString, secondary);
        QFETCH(QString, message);
        const ConfigSaver::Request request =
            network ? networkRequest(portOrPrimary, secondary) : serialRequest(portOrPrimary);
        ClientSettings settings;
        // This differs from the 8 in the blank database, so a partial save would show up in
        // buttonversion below.
        settings.buttonVersion = 24;
        MessageBoxRecorder boxes;
        bool permissions = false;
        ConfigSaver::Hooks hooks;
        // The hook records whether OK got as far as applying permissions; after a refusal it must
        // not have.
        hooks.setPermissions = [&] { permissions = true; };
        QCOMPARE(ConfigSaver::save(db(), settings, request, hooks), ConfigSaver::Outcome::Refused);
        // Each refusal shows exactly one box, an Information one, holding its reason.
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        QVERIFY(!permissions);
        // 8 is still there, so the 24 in settings was never written.
        QCOMPARE(SqlTest::number(db(), QStringLiteral("SELECT buttonversion FROM Config")), 8);
        QCOMPARE(commsColumn(QStringLiteral("useTCP")).toInt(), 0);
        QCOMPARE(commsColumn(QStringLiteral("hostname")).toString(), QString());
    }

    void usbDelayMustLeaveTimeForTheEcho_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("refused");
        // With USB on, OK is refused when the delay is not shorter than the release rate: 25
        // against 80 passes, 80 and 150 do not.
        QTest::newRow("delay shorter than the rate") << true << "25"
                                                     << "80" << false;
        QTest::newRow("delay as long as the rate") << true << "80"
                                                   << "80" << true;
        QTest::newRow("delay longer than the rate") << true << "150"
                                                    << "80" << true;
        // With USB off the delay is not compared, so 150 passes.
        QTest::newRow("USB off: the delay is not used") << false << "150"
                                                        << "80" << false;
    }

    void usbDelayMustLeaveTimeForTheEcho()
    {
        QFETCH(bool, usb);
        QFETCH(QString, delay);
        QFETCH(QString, rate);
        QFETCH(bool, refused);
        ConfigSaver::Request request = serialRequest(QStringLiteral("1"));
        request.comms.usb = usb;
        request.comms.usbDelay = delay;
        ClientSettings settings;
        settings.releaseRate = rate;
        MessageBoxRecorder boxes;
        ConfigSaver::Hooks hooks;
        // Every address counts as local here, so the echo check is the only one being tested.
        hooks.isLocalAddress = [](const QString &) { return true; };
        const auto outcome = ConfigSaver::save(db(), settings, request, hooks);
        QCOMPARE(outcome == ConfigSaver::Outcome::Refused, refused);
        if (refused) {
            QCOMPARE(boxes.texts(), QStringList{ConfigSaver::echoRefusal(request.comms, rate)});
            // The refusal text names the delay followed by " ms".
            QVERIFY(boxes.texts().first().contains(delay + " ms"));
        }
    }

    void networkSave()
    {
        // The leading zero checks that the host name is stored in normalised form.
        ConfigSaver::Request request = networkRequest(QStringLiteral("010.0.0.5"));
        request.localIp = QStringLiteral("10.254.254.254");
        QStringList order;
        ConfigSaver::Hooks hooks;
        hooks.setPermissions = [&] { order << QStringLiteral("permissions"); };
        // Each hook adds its name to order, which shows that permissions are applied before
        // getCommsMethod is called.
        hooks.getCommsMethod = [&] { order << QStringLiteral("comms method"); };
        hooks.isLocalAddress = [](const QString &address) { return address == QStringLiteral("127.0.0.1"); };
        ClientSettings settings;
        MessageBoxRecorder boxes;
        QCOMPARE(ConfigSaver::save(db(), settings, request, hooks), ConfigSaver::Outcome::Saved);
        QCOMPARE(order, (QStringList{QStringLiteral("permissions"), QStringLiteral("comms method")}));
        QCOMPARE(commsColumn(QStringLiteral("useTCP")).toInt(), 1);
        QCOMPARE(commsColumn(QStringLiteral("hostname")).toString(), QStringLiteral("10.0.0.5"));
        // An empty secondary server is stored as empty.
        QCOMPARE(commsColumn(QStringLiteral("secondaryhostname")).toString(), QString());
        QCOMPARE(commsColumn(QStringLiteral("comport")).toInt(), 1); // serial columns as they were
        // The local address this PC does not have is replaced by the one a socket gets.
        const QString used = CommsSettings::defaultLocalAddress();
        // The replacement is stored per user, under Client/VTTCPIPLocalIP.
        QCOMPARE(OpenConfigSite::userValue(QStringLiteral("VTTCPIPLocalIP")).toString(), used);
        QCOMPARE(boxes.texts(),
                 QStringList{ConfigSaver::unavailableLocalIpMessage(QStringLiteral("10.254.254.254"), used)});
        // The replacement is reported in a Critical box, not an Information one.
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Critical);
    }

    void loopbackIsALocalAddress()
    {
        // With no hook involved the real check runs: loopback counts as local and text that is not
        // an address does not.
        QVERIFY(CommsSettings::isLocalAddress(QStringLiteral("127.0.0.1")));
        QVERIFY(!CommsSettings::isLocalAddress(QStringLiteral("not an address")));
    }
};

// QTEST_MAIN starts a QApplication, since the code under test uses QMessageBox.
QTEST_MAIN(TestCommsChecks)
#include "tst_commschecks.moc"
