#include "bussimprocess.h"
#include "clock.h"
#include "lightpanel.h"
#include "serverprocess.h"
#include "testaddress.h"
#include "velonpacket.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <unistd.h>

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

    // The real program, its standard output and error kept as they come; killed if a test
    // leaves it running.
    struct PanelProgram
    {
        QProcess process;
        QByteArray output;
        PanelProgram()
        {
            process.setProcessChannelMode(QProcess::MergedChannels);
            QObject::connect(&process, &QProcess::readyRead, [this] { output += process.readAll(); });
        }
        ~PanelProgram()
        {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
        bool said(const char *text)
        {
            output += process.readAll();
            return output.contains(text);
        }
        bool ended() const { return process.state() == QProcess::NotRunning; }
    };

    // Writes the program's settings into config (the server, the area, then lines) and its store
    // (bound to PanelIpB, a harmless shutdown command), and starts it there, offscreen unless
    // environment says otherwise.
    void startProgram(PanelProgram &panel, const QTemporaryDir &config, const QByteArray &lines,
                      const QMap<QString, QString> &environment = {})
    {
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Vantorel"))));
        const QString run = config.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(run));
        QVERIFY(QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile ini(config.filePath(QStringLiteral("Vantorel/Beamtile.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("   RemoteHost=%1\r\n   Area to Control=%2\r\n")
                      .arg(ServerIp)
                      .arg(Area)
                      .toLatin1() +
                  lines);
        ini.close();
        QSettings store(config.filePath(QStringLiteral("Vantorel/Beamtile.conf")), QSettings::IniFormat);
        store.setValue(QStringLiteral("Comms/LocalIP"), PanelIpB);
        store.setValue(QStringLiteral("Shutdown/Command"), QStringLiteral("true"));
        store.sync();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        panel.process.setProcessEnvironment(env);
        panel.process.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/beamtile"), {});
        QVERIFY(panel.process.waitForStarted());
    }

    // The program with a second window open: the daily shutdown warning, set a few seconds
    // ahead, whose (harmless) command has run. A start so slow that it passed the time is tried
    // again with a later one, further ahead each time.
    void startWithShutdownWarning(PanelProgram &panel, const QTemporaryDir &config)
    {
        for (const int ahead : {3, 8, 20}) {
            const QString at =
                QDateTime::currentDateTime().addSecs(ahead).time().toString(QStringLiteral("H:mm:ss"));
            startProgram(panel, config,
                         "   WindowsisClosingPreset=4\r\n   WindowsisClosingFadeTime=0\r\n"
                         "   ShutdownWarninginSeconds=1\r\n   ShutdownAtThisTime=" +
                             at.toLatin1() + "\r\n");
            if (QTest::currentTestFailed())
                return;
            if (QTest::qWaitFor([&panel] { return panel.said("Shutdown: true"); }, (ahead + 10) * 1000))
                return;
            panel.process.kill();
            panel.process.waitForFinished(5000);
            panel.output.clear();
        }
        QFAIL("the shutdown warning never came");
    }

    QString busPreset() { return m_bus->command(QStringLiteral("preset %1").arg(Area)); }

    // Sends a marker from the panel (a question to area 200, where no device answers) and waits
    // until the bus has heard it: whatever the panel sent before has reached the bus by then, so
    // the bus shows all the panel did up to now.
    bool busHeardMarkerFrom(LightPanel &panel)
    {
        const QString heard =
            QStringLiteral("in     ") +
            VelonPacket::trimmedText(VelonPacket::logical(200, 0, VelonPacket::AskCurrentPreset, 0, 0));
        const qsizetype before = m_bus->logText().count(heard);
        panel.AskforCurrentPreset(200);
        return QTest::qWaitFor([&] { return m_bus->logText().count(heard) > before; }, 20000);
    }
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
        // No echo of the recall is still to come (the server writes it until it hears one).
        QVERIFY(busHeardMarkerFrom(*panel));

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
        QVERIFY(busHeardMarkerFrom(*a));
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));

        saverB = true;
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 3"), 5000);
        QVERIFY(!b->PowerSaveObjected);

        // The first user's screen saver ends: that panel did not dim, so it leaves the area alone.
        saverA = false;
        QTRY_VERIFY(!a->ScreenSaverSeen);
        QVERIFY(busHeardMarkerFrom(*a));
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
        // B's wait for objections has run out: it dims nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!b->CheckResponsefromotherBeamtilesTimer.isActive(), 10000);
        QVERIFY(busHeardMarkerFrom(*a));
        QVERIFY(busHeardMarkerFrom(*b));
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
            // The server knows B once it has answered B's question; B then hears A's.
            QTRY_COMPARE_WITH_TIMEOUT(b->CurrentAreaPreset, 1, 10000);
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
        QVERIFY(busHeardMarkerFrom(*panel));
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));
        Clock::advance(2500); // the tick comes half a second late
        panel->CleanUpTimer_Timer();
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 4"), 5000);
        // The server writes the recall again at each release tick until it hears its echo: only
        // once the marker behind it went out is the wall panel's preset 1 the last word.
        QVERIFY(busHeardMarkerFrom(*panel));
        setBusPreset(1);
        panel->CleanUpTimer_Timer();
        QVERIFY(busHeardMarkerFrom(*panel));
        QCOMPARE(busPreset(), QStringLiteral("OK 1"));
    }

    // The real program: its start preset, a second copy refused, and at SIGTERM (the session
    // ending) the closing preset.
    void theProgram()
    {
        const QByteArray lines = "   BeamtileisStartedPreset=2\r\n   BeamtileisStartedFadeTime=0\r\n"
                                 "   WindowsisClosingPreset=4\r\n   WindowsisClosingFadeTime=0\r\n"
                                 "   Button1Preset=1\r\n";
        setBusPreset(1);
        QTemporaryDir config;
        PanelProgram panel;
        startProgram(panel, config, lines);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 2"), 10000);

        PanelProgram second;
        startProgram(second, config, lines);
        QVERIFY(QTest::qWaitFor([&second] { return second.ended(); }, 10000));
        QCOMPARE(second.process.exitCode(), 1);
        QVERIFY(second.said("Beamtile is already running"));

        panel.process.terminate(); // SIGTERM to the panel this test started
        QVERIFY(QTest::qWaitFor([&panel] { return panel.ended(); }, 10000));
        QCOMPARE(panel.process.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 4"), 5000);
        QVERIFY(panel.said("power saving is off"));
    }

    // A second start on a desktop (the minimal platform shows boxes as one does; offscreen shows
    // none) while the panel runs: the refusal goes to standard error and into a box that closes
    // by itself, so the second program ends without a click. Without a tray it points to the
    // window instead of a tray icon.
    void aSecondStartEndsByItself()
    {
        QTemporaryDir config;
        PanelProgram first;
        startProgram(first, config, {});
        if (QTest::currentTestFailed())
            return;
        const QString lock = config.filePath(QStringLiteral("run/beamtile-%1.lock").arg(::getuid()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);

        PanelProgram second;
        startProgram(second, config, {},
                     {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal")},
                      {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + config.filePath(QStringLiteral("no-bus"))}});
        QVERIFY2(QTest::qWaitFor([&second] { return second.ended(); }, 40000), second.output.constData());
        QCOMPARE(second.process.exitCode(), 1);
        QVERIFY2(second.said("Beamtile is already running. If you can not see it, its window is minimised"),
                 second.output.constData());
        QVERIFY(!first.ended());
    }

    // SIGTERM (the session ending) with a second window open still asks, recalls the closing
    // preset and ends the program; a second SIGTERM while the other panels are asked ends it at
    // once.
    void theProgramEndsWhateverWindowIsOpen()
    {
        setBusPreset(1);
        QTemporaryDir config;
        PanelProgram panel;
        startWithShutdownWarning(panel, config);
        if (QTest::currentTestFailed())
            return;
        panel.process.terminate(); // SIGTERM to the panel this test started
        QVERIFY2(QTest::qWaitFor([&panel] { return panel.ended(); }, 10000), panel.output.constData());
        QCOMPARE(panel.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.process.exitCode(), 0);
        QVERIFY(panel.said("Ending: asking the other panels of area 3"));
        QTRY_COMPARE_WITH_TIMEOUT(busPreset(), QStringLiteral("OK 4"), 5000);
    }

    void aSecondSigtermEndsAtOnce()
    {
        QTemporaryDir config;
        PanelProgram panel;
        startWithShutdownWarning(panel, config);
        if (QTest::currentTestFailed())
            return;
        panel.process.terminate();
        QTRY_VERIFY(panel.said("Ending: asking the other panels"));
        panel.process.terminate();
        QVERIFY2(QTest::qWaitFor([&panel] { return panel.ended(); }, 10000), panel.output.constData());
        QCOMPARE(panel.process.exitCode(), 0);
        QVERIFY2(panel.said("Asked again to end: ending at once"), panel.output.constData());
    }

    // A server name is looked up in the background: the panel is at once ready, sends nothing
    // until the address is known, and then knows it.
    void theServerNameIsLookedUpInTheBackground()
    {
        PanelSettings s = settings();
        s.RemoteHost = QStringLiteral("localhost");
        LightPanel panel(s);
        QVERIFY(panel.server().isNull());
        QTRY_COMPARE(panel.server(), QHostAddress(QHostAddress::LocalHost));
    }

    // Datagrams from anyone but the server are not listened to.
    void onlyTheServerIsHeard()
    {
        auto panel = startPanel(PanelIpA, settings());
        QTRY_VERIFY(panel->CurrentAreaPreset != 0);
        const int before = panel->CurrentAreaPreset;
        QSignalSpy shown(panel.get(), &LightPanel::presetShown);
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress(TestAddress::loopback(3, 9)), 1000));
        const QByteArray fake =
            "RS232:0023:" + VelonPacket::trimmedText(VelonPacket::logical(Area, 0x32, 0x0A, 0, 5)).toLatin1();
        stranger.writeDatagram(fake, QHostAddress(PanelIpA), LightPanel::PanelPort);
        stranger.writeDatagram("BEAMTILE:DONOTPOWERSAVE003 ", QHostAddress(PanelIpA), LightPanel::PanelPort);
        // The server's answer to a question asked now comes behind the stranger's datagrams.
        panel->AskforCurrentPreset(Area);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        for (const QList<QVariant> &args : std::as_const(shown))
            QCOMPARE(args.at(0).toInt(), before);
        QCOMPARE(panel->CurrentAreaPreset, before);
        QVERIFY(!panel->PowerSaveObjected);
    }
};

QTEST_GUILESS_MAIN(TestLightPanelE2e)
#include "tst_lightpanel_e2e.moc"
