#include "buslink.h"
#include "bussimprocess.h"
#include "inboxline.h"
#include "serverlink.h"
#include "serverprocess.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString PrimaryIp = TestAddress::loopback(1, 1);
const QString ClientIp = TestAddress::loopback(1, 2);
const QString SecondaryIp = TestAddress::loopback(1, 3);
const QString StrangerIp = TestAddress::loopback(1, 9);

// How long a test waits for something the link, the servers or the buses must do: a busy
// machine may leave any of these processes unserved for seconds.
constexpr int Bound = 30000;

// Quick polls, and a reply wait far longer than a starved server or client takes to answer: a
// primary that is up is never given up in the middle of a test.
ServerLink::Intervals testIntervals()
{
    ServerLink::Intervals i;
    i.firstPoll = 300;
    i.poll = 500;
    i.replyWait = 8000;
    i.primaryLight = 300;
    i.secondaryLight = 305;
    i.versionCheck = 10000; // after the first answer of a server still starting on a starved machine
    i.strangerReport = 1500;
    i.dtrPulse = 200;
    i.watchDogPeriod = 2000;
    i.watchDogRTSTick = 50;
    return i;
}

QByteArray recall(int area, int preset)
{
    return VelonPacket::logical(quint8(area), 0, *VelonPacket::recallOpcode(preset), 0,
                                quint8(VelonPacket::presetBank(preset)));
}
} // namespace

// The client's server link end to end: the real vantorelserver as primary and as secondary,
// each on its own simulated bus, and the link with the client's bus link as a client on its own
// loopback address, wired as the main window wires them.
class TestServerLinkE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusSimProcess> m_busA; // the primary's bus
    std::unique_ptr<BusSimProcess> m_busB; // the secondary's bus
    std::unique_ptr<ServerProcess> m_primary;
    std::unique_ptr<ServerProcess> m_secondary;
    std::unique_ptr<BusLink> m_bus;
    std::unique_ptr<ServerLink> m_link;
    QStringList m_inbox;
    QStringList m_boxes;
    QList<QPair<int, int>> m_areaStatuses;
    QList<QPair<QString, QString>> m_monitor;

    bool inboxHas(const QByteArray &packet) const
    {
        for (const QString &line : m_inbox) {
            InboxLine parsed;
            if (InboxLine::parse(line, parsed) &&
                parsed.trimmedPacketText() == VelonPacket::trimmedText(packet))
                return parsed.origin == InboxLine::OriginServer;
        }
        return false;
    }

    QString busPreset(BusSimProcess &bus, int area)
    {
        return bus.command(QStringLiteral("preset %1").arg(area));
    }

    std::unique_ptr<ServerProcess> startServer(BusSimProcess &bus, const QString &ip, bool primary)
    {
        auto server =
            std::make_unique<ServerProcess>(ServerProcess::Options{bus.devicePath(), ip, ClientIp, primary});
        if (!server->start())
            qWarning("%s", qPrintable(server->errorText()));
        return server;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsOnToBothServers();
    void presetReachesTheBusAndComesBack();
    void learnsAreaPresetsOnRequest();
    void takesBusPacketsFromTheServerInUseOnly();
    void dropsDatagramsFromStrangers();
    void failsOverToSecondaryAndBack();
};

void TestServerLinkE2e::initTestCase()
{
    if (!ServerProcess::mayBindServerPorts(PrimaryIp))
        QSKIP("binding UDP ports below 1024 needs root or CAP_NET_BIND_SERVICE");
    m_busA = std::make_unique<BusSimProcess>();
    m_busB = std::make_unique<BusSimProcess>();
    QVERIFY2(m_busA->isRunning(), qPrintable(m_busA->errorText()));
    QVERIFY2(m_busB->isRunning(), qPrintable(m_busB->errorText()));
    m_primary = startServer(*m_busA, PrimaryIp, true);
    m_secondary = startServer(*m_busB, SecondaryIp, false);
    QVERIFY(m_primary->isRunning() && m_secondary->isRunning());

    m_bus = std::make_unique<BusLink>();
    m_link = std::make_unique<ServerLink>();
    m_link->setIntervals(testIntervals());
    m_bus->setNetworkMode(true);
    m_bus->setNetworkSender([this](const QByteArray &packet) { m_link->sendRS232(packet); });
    m_link->setInbox([this](const QString &line) {
        m_inbox << line;
        m_bus->appendInboxLine(line);
    });
    m_link->setCriticalBox([this](const QString &text) { m_boxes << text; });
    connect(m_link.get(), &ServerLink::areaStatusHeard, this, [this](int area, int preset) {
        m_areaStatuses << qMakePair(area, preset);
        m_bus->state().setAreaPreset(area, preset);
    });
    connect(
        m_link.get(), &ServerLink::monitorEvent, this,
        [this](const QString &origin, const QString &comment) { m_monitor << qMakePair(origin, comment); });
    m_link->openNetwork({PrimaryIp, SecondaryIp, ClientIp, ClientIp});
    m_link->lineWatchdog().start();
}

void TestServerLinkE2e::cleanupTestCase()
{
    m_link.reset();
    m_bus.reset();
    if (m_primary)
        m_primary->stop();
    if (m_secondary)
        m_secondary->stop();
}

void TestServerLinkE2e::logsOnToBothServers()
{
    QCOMPARE(m_monitor.value(0), qMakePair(QStringLiteral("System"),
                                           QStringLiteral("TCP/IP comms engine looks for ") + PrimaryIp));
    // The servers block for their start-up pulse (about 5 s) before they answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_link->primary().display().toolTip.startsWith(QStringLiteral("Successfully")),
                             Bound);
    QTRY_VERIFY_WITH_TIMEOUT(m_link->secondary().display().toolTip.startsWith(QStringLiteral("Successfully")),
                             Bound);
    QCOMPARE(m_link->primary().display().toolTip,
             QStringLiteral("Successfully Connected to Primary Server at ") + PrimaryIp);
    QCOMPARE(m_link->secondary().display().toolTip,
             QStringLiteral("Successfully Connected to Secondary at ") + SecondaryIp);
    QVERIFY(m_link->PrimaryServerUp());
    QVERIFY(m_link->SecondaryServerUp());
    QVERIFY(!m_link->primary().display().warningShown);
    QTRY_COMPARE_WITH_TIMEOUT(m_link->serverVersion().major, 6, Bound);
    QCOMPARE(m_link->serverVersion().minor, 500);
    QCOMPARE(m_link->serverVersion().build, 50);

    // The version check has passed: polling goes on and no box was shown.
    QSignalSpy arrivals(&m_link->primary(), &ServerChannel::datagramArrived);
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->GetServerVersionTimer.isActive(), Bound);
    QVERIFY(m_link->PollTimer.isActive());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));

    // The server took the line watchdog's DTR requests: it tells its clients of each change.
    const auto heard = [&arrivals](const QByteArray &word) {
        for (const QList<QVariant> &args : std::as_const(arrivals)) {
            if (args.at(0).toByteArray() == word)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard("DTRON") && heard("DTROFF"), Bound);
}

void TestServerLinkE2e::presetReachesTheBusAndComesBack()
{
    const QByteArray packet = recall(3, 2);
    m_bus->sendRS232(packet);
    QTRY_COMPARE_WITH_TIMEOUT(busPreset(*m_busA, 3), QStringLiteral("OK 2"), Bound);
    // The bus echo comes back as the primary's relay, and the decoder takes it in.
    QTRY_VERIFY_WITH_TIMEOUT(inboxHas(packet), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(m_bus->state().AreaPreset(3), 2, Bound);
    QCOMPARE(busPreset(*m_busB, 3), QStringLiteral("OK 1"));
}

void TestServerLinkE2e::learnsAreaPresetsOnRequest()
{
    // A wall panel recalls a preset: the server hears it, and so does the client.
    const QByteArray wallPanel = recall(5, 4);
    QVERIFY(m_busA->inject(wallPanel));
    QTRY_COMPARE_WITH_TIMEOUT(m_bus->state().AreaPreset(5), 4, Bound);

    // A client that starts now has heard nothing yet, and asks.
    m_bus->state().setAreaPreset(3, 0);
    m_bus->state().setAreaPreset(5, 0);
    m_areaStatuses.clear();
    m_link->sendAreaStatusRequest();
    // One reply per area the server knows, in ascending order: area 3 from the client's own
    // recall, area 5 from the wall panel.
    QTRY_COMPARE_WITH_TIMEOUT(m_areaStatuses.size(), 2, Bound);
    QCOMPARE(m_areaStatuses, (QList<QPair<int, int>>{{3, 2}, {5, 4}}));
    QCOMPARE(m_bus->state().AreaPreset(3), 2);
    QCOMPARE(m_bus->state().AreaPreset(5), 4);
}

void TestServerLinkE2e::takesBusPacketsFromTheServerInUseOnly()
{
    // The secondary relays what its own bus carries, but while the primary is in use a relay of
    // the secondary does not enter the inbox.
    QSignalSpy secondaryArrivals(&m_link->secondary(), &ServerChannel::datagramArrived);
    const QByteArray heardBySecondary = recall(8, 3);
    QVERIFY(m_busB->inject(heardBySecondary));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(secondaryArrivals.cbegin(), secondaryArrivals.cend(),
                                         [](const QList<QVariant> &args) {
                                             return args.at(0).toByteArray().startsWith("RS232:0023:1C 08");
                                         }),
                             Bound);
    QVERIFY(m_link->PrimaryServerUp());
    QVERIFY(!inboxHas(heardBySecondary));
    QCOMPARE(m_bus->state().AreaPreset(8), 0);
}

void TestServerLinkE2e::dropsDatagramsFromStrangers()
{
    m_monitor.clear();
    const int inboxBefore = m_inbox.size();
    const int statusesBefore = m_areaStatuses.size();
    UdpPeer stranger(StrangerIp, 4000);
    QVERIFY(stranger.isBound());
    QElapsedTimer clock;
    clock.start();
    stranger.send("RS232:0023:1C 07 00 0A 00 01 FF D3 D: now O:Comms", ClientIp, 1001);
    QTRY_COMPARE_WITH_TIMEOUT(m_monitor.size(), 1, Bound);
    QCOMPARE(m_monitor.at(0).first, QStringLiteral("Warning **"));
    QVERIFY2(m_monitor.at(0).second.contains(StrangerIp), qPrintable(m_monitor.at(0).second));

    // More within the report interval are counted, and reported together once it has passed.
    stranger.send("AREA:007 IS IN PRESET:009", ClientIp, 1001);
    stranger.send("VANTOSERVERVERSION:MAJOR:1 MINOR:0 BUILD:0", ClientIp, 1003);
    QTRY_COMPARE_WITH_TIMEOUT(m_monitor.size(), 2, Bound);
    QVERIFY(clock.elapsed() >= testIntervals().strangerReport - 100);
    QVERIFY2(m_monitor.at(1).second.startsWith(QStringLiteral("2 datagrams")),
             qPrintable(m_monitor.at(1).second));

    QCOMPARE(m_inbox.size(), inboxBefore);
    QCOMPARE(m_areaStatuses.size(), statusesBefore);
    QCOMPARE(m_link->serverVersion().major, 6);
}

void TestServerLinkE2e::failsOverToSecondaryAndBack()
{
    // The server answers through its exit pulse; from its end on it answers no more. Down once
    // a poll has gone unanswered for the reply wait (how soon is not asked here: a starved
    // client moves it by seconds).
    QVERIFY(m_primary->stop());
    QTRY_VERIFY_WITH_TIMEOUT(!m_link->PrimaryServerUp(), Bound);
    QVERIFY(m_link->primary().display().warningShown);
    QCOMPARE(m_link->primary().display().toolTip, QStringLiteral("No Connection..."));
    QVERIFY(m_link->SecondaryServerUp());

    // Packets go to the secondary, and its relays are now taken.
    const QByteArray packet = recall(4, 3);
    m_bus->sendRS232(packet);
    QTRY_COMPARE_WITH_TIMEOUT(busPreset(*m_busB, 4), QStringLiteral("OK 3"), Bound);
    QTRY_VERIFY_WITH_TIMEOUT(inboxHas(packet), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(m_bus->state().AreaPreset(4), 3, Bound);
    QCOMPARE(busPreset(*m_busA, 4), QStringLiteral("OK 1"));

    // The primary comes back: the next poll it answers marks it up a light tick later.
    m_primary = startServer(*m_busA, PrimaryIp, true);
    QVERIFY(m_primary->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(m_link->PrimaryServerUp(), Bound);
    QVERIFY(!m_link->primary().display().warningShown);
    const QByteArray back = recall(6, 2);
    m_bus->sendRS232(back);
    QTRY_COMPARE_WITH_TIMEOUT(busPreset(*m_busA, 6), QStringLiteral("OK 2"), Bound);
    QTRY_VERIFY_WITH_TIMEOUT(inboxHas(back), Bound);
    QCOMPARE(busPreset(*m_busB, 6), QStringLiteral("OK 1"));
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('|'))));
}

QTEST_GUILESS_MAIN(TestServerLinkE2e)
#include "tst_serverlink_e2e.moc"
