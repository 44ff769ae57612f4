#include "bussimprocess.h"
#include "clock.h"
#include "lightpanel.h"
#include "serverprocess.h"
#include "testaddress.h"
#include "velonpacket.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>

// Light panels against the real vantorelserver on the bus simulator, each panel on a loopback
// address of its own: the buttons reach the bus, the relays light the buttons, two panels of one
// area settle power saving between them, and the clean-up comes at its time.
class TestLightPanelE2e : public QObject
{
    Q_OBJECT

    const QString ServerIp = TestAddress::loopback(3, 1);
    const QString PanelIpA = TestAddress::loopback(3, 2);
    const QString PanelIpB = TestAddress::loopback(3, 3);
    static constexpr int Area = 3;

    std::unique_ptr<BusSimProcess> m_bus;
    std::unique_ptr<ServerProcess> m_server;

    PanelSettings settings() const
    {
        PanelSettings s;
        s.AreaToControl = Area;
        s.RemoteHost = ServerIp;
        s.FollowScreenSaver = true;
        s.PowerSavePreset = 3;
        s.PowerSaveSuspend = 30;
        s.ButtonPreset = {1, 2, 3, 4};
        s.IgnorePowerSaveInPreset[4] = true;
        s.ButtonPresetFadeTime = 0;
        return s;
    }

    std::unique_ptr<LightPanel> startPanel(const QString &ip, const PanelSettings &s)
    {
        auto panel = std::make_unique<LightPanel>(s);
        QString error;
        if (!panel->bind(QHostAddress(ip), &error))
            qWarning("%s", qPrintable(error));
        panel->start();
        return panel;
    }

    // Two panels of the area, each with a screen saver the test switches.
    struct TwoPanels
    {
        bool saverA = false;
        bool saverB = false;
        std::unique_ptr<LightPanel> a;
        std::unique_ptr<LightPanel> b;
        explicit TwoPanels(TestLightPanelE2e &test)
            : a(test.startPanel(test.PanelIpA, test.settings())),
              b(test.startPanel(test.PanelIpB, test.settings()))
        {
            a->setScreenSaverQuery([this] { return saverA; });
            b->setScreenSaverQuery([this] { return saverB; });
        }
    };

    QString busPreset() { return m_bus->command(QStringLiteral("preset %1").arg(Area)); }
    void setBusPreset(int preset)
    {
        QVERIFY(m_bus->inject(VelonPacket::logical(Area, 0x32, *VelonPacket::recallOpcode(preset), 0,
                                                   quint8(VelonPacket::presetBank(preset)))));
        QTRY_COMPARE(busPreset(), QStringLiteral("OK %1").arg(preset));
    }

private slots:
    void initTestCase()
    {
        if (!ServerProcess::mayBindServerPorts(ServerIp))
            QSKIP("binding UDP ports below 1024 needs root or CAP_NET_BIND_SERVICE");
        m_bus = std::make_unique<BusSimProcess>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
        m_server =
            std::make_unique<ServerProcess>(ServerProcess::Options{m_bus->devicePath(), ServerIp, PanelIpA});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorText()));
        // The server answers once its socket is up.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress(TestAddress::loopback(3, 8)), LightPanel::PanelPort));
        const auto answered = [&probe, this] {
            probe.writeDatagram("POLL: HOSTNAME:testENDHOSTNAME", QHostAddress(ServerIp),
                                LightPanel::ServerPort);
            return probe.waitForReadyRead(200);
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
    }

    void cleanupTestCase()
    {
        if (m_server)
            m_server->stop();
    }

    void cleanup() { Clock::clearFake(); }

    // A button recalls its preset on the bus; the relayed echo lights it. A wall panel's recall
    // is shown too, and a report for all areas counts as one for the panel's own.
    void buttonsAndRelays()
    {
        auto panel = startPanel(PanelIpA, settings());
        panel->buttonClicked(1);
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 2"), 10000);
        QTRY_COMPARE(panel->CurrentAreaPreset, 2);
        QCOMPARE(panel->litButtons(), (std::array<bool, 4>{false, true, false, false}));

        QVERIFY(m_bus->inject(VelonPacket::logical(Area, 0x32, 0x02, 0, 0)));
        QTRY_COMPARE(panel->CurrentAreaPreset, 3);
        QVERIFY(m_bus->inject(VelonPacket::logical(Area + 1, 0x32, 0x00, 0, 0)));
        QVERIFY(m_bus->inject(VelonPacket::logical(0, 0x32, 0x03, 0, 0)));
        QTRY_COMPARE(panel->CurrentAreaPreset, 4);
        QCOMPARE(panel->litButtons(), (std::array<bool, 4>{false, false, false, true}));
    }

    // Two panels of one area: the user still present objects, the second screen saver dims, and
    // only the panel that dimmed puts the area back.
    void twoPanelsShareTheArea()
    {
        TwoPanels two(*this);
        bool &saverA = two.saverA;
        bool &saverB = two.saverB;
        LightPanel *a = two.a.get();
        LightPanel *b = two.b.get();
        a->buttonClicked(0);
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 1"), 10000);
        QTRY_COMPARE(a->CurrentAreaPreset, 1);
        QTRY_COMPARE(b->CurrentAreaPreset, 1);

        saverA = true;
        QTRY_VERIFY(a->AskedToPowerSave);
        QTRY_VERIFY(a->PowerSaveObjected);
        QTRY_VERIFY(!a->CheckResponsefromotherBeamtilesTimer.isActive());
        QTest::qWait(500);
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));

        saverB = true;
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 3"), 5000);
        QVERIFY(!b->PowerSaveObjected);

        // The first user's screen saver ends: that panel did not dim, so it leaves the area alone.
        saverA = false;
        QTRY_VERIFY(!a->ScreenSaverSeen);
        QTest::qWait(1000);
        QCOMPARE(busPreset(), QStringLiteral("OK 3"));
        // The second one ends: its panel puts back the preset of its question.
        saverB = false;
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 1"), 5000);
    }

    // The area in an ignored preset: no question, and objections to the others even while the
    // panel's own screen saver runs.
    void anIgnoredPresetKeepsTheLight()
    {
        TwoPanels two(*this);
        bool &saverA = two.saverA;
        bool &saverB = two.saverB;
        LightPanel *a = two.a.get();
        LightPanel *b = two.b.get();
        setBusPreset(4);
        QTRY_COMPARE(a->CurrentAreaPreset, 4);
        QTRY_COMPARE(b->CurrentAreaPreset, 4);
        saverA = true;
        QTRY_VERIFY(a->ScreenSaverSeen);
        QVERIFY(!a->AskedToPowerSave);
        // B asks (its own list is the same, so the test lets it ask by clearing the flag).
        b->CurrentAreaPreset = 2;
        saverB = true;
        QTRY_VERIFY(b->PowerSaveObjected);
        QTest::qWait(1200);
        QCOMPARE(busPreset(), QStringLiteral("OK 4"));
    }

    // The session ending: the other panel, its user present, objects; alone, the closing preset.
    void sessionEnding()
    {
        PanelSettings s = settings();
        s.WindowsisClosingPreset = 2;
        auto a = startPanel(PanelIpA, s);
        setBusPreset(1);
        {
            auto b = startPanel(PanelIpB, s);
            QTest::qWait(300);
            a->sessionEnding();
            QVERIFY(a->PowerSaveObjected);
            QCOMPARE(busPreset(), QStringLiteral("OK 1"));
        }
        a->sessionEnding();
        QVERIFY(!a->PowerSaveObjected);
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 2"), 5000);
    }

    // The clean-up at its time under the fake clock, once, and not again in the same second.
    void cleanUpAtItsTime()
    {
        PanelSettings s = settings();
        s.CleanUpAtThisTime = QTime(23, 0);
        s.CleanUpPreset = 4;
        Clock::setFake(QDateTime(QDate(2026, 12, 13), QTime(22, 59, 58)));
        auto panel = startPanel(PanelIpA, s);
        setBusPreset(1);
        panel->CleanUpTimer_Timer();
        QTest::qWait(500);
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));
        Clock::advance(2500); // the tick comes half a second late
        panel->CleanUpTimer_Timer();
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 4"), 5000);
        setBusPreset(1);
        panel->CleanUpTimer_Timer();
        QTest::qWait(500);
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));
    }

    // The real program: its start preset, a second copy refused, and at SIGTERM (the session
    // ending) the closing preset.
    void theProgram()
    {
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Vantorel"))));
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("run"))));
        QFile ini(config.filePath(QStringLiteral("Vantorel/Beamtile.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("   RemoteHost=%1\r\n   Area to Control=%2\r\n   BeamtileisStartedPreset=2\r\n"
                           "   BeamtileisStartedFadeTime=0\r\n   WindowsisClosingPreset=4\r\n"
                           "   WindowsisClosingFadeTime=0\r\n   Button1Preset=1\r\n")
                .arg(ServerIp)
                .arg(Area)
                .toLatin1());
        ini.close();
        QSettings store(config.filePath(QStringLiteral("Vantorel/Beamtile.conf")), QSettings::IniFormat);
        store.setValue(QStringLiteral("Comms/LocalIP"), PanelIpB);
        store.sync();
        setBusPreset(1);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/beamtile");
        QProcess panel;
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::MergedChannels);
        panel.start(program, {});
        QVERIFY(panel.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 2"), 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAll().contains("Beamtile is already running"));

        panel.terminate(); // SIGTERM to the panel this test started
        QVERIFY(QTest::qWaitFor([&panel] { return panel.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(panel.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 4"), 5000);
        QVERIFY(panel.readAll().contains("power saving is off"));
    }

    // Datagrams from anyone but the server are not listened to.
    void onlyTheServerIsHeard()
    {
        auto panel = startPanel(PanelIpA, settings());
        QTRY_VERIFY(panel->CurrentAreaPreset != 0);
        const int before = panel->CurrentAreaPreset;
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress(TestAddress::loopback(3, 9)), 1000));
        const QByteArray fake =
            "RS232:0023:" + VelonPacket::trimmedText(VelonPacket::logical(Area, 0x32, 0x0A, 0, 5)).toLatin1();
        stranger.writeDatagram(fake, QHostAddress(PanelIpA), LightPanel::PanelPort);
        stranger.writeDatagram("BEAMTILE:DONOTPOWERSAVE003 ", QHostAddress(PanelIpA), LightPanel::PanelPort);
        QTest::qWait(300);
        QCOMPARE(panel->CurrentAreaPreset, before);
        QVERIFY(!panel->PowerSaveObjected);
    }
};

QTEST_GUILESS_MAIN(TestLightPanelE2e)
#include "tst_lightpanel_e2e.moc"
