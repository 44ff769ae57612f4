#include "fakeserver.h"
#include "linewatchdog.h"
#include "serverlink.h"
#include "serverstatuswidget.h"
#include "testaddress.h"
#include "velonpacket.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {
const QString ClientIp = TestAddress::loopback(2, 2);
const QString FakeServerIp = TestAddress::loopback(2, 11);
// Reserved for documentation: never one of this PC's addresses, and nothing is sent to it.
const QString ForeignIp = QStringLiteral("192.0.2.77");

ServerLink::Intervals quick()
{
    ServerLink::Intervals i;
    i.firstPoll = 100;
    i.poll = 100;
    i.replyWait = 250;
    i.primaryLight = 50;
    i.secondaryLight = 55;
    i.versionCheck = 600;
    return i;
}

} // namespace

// The link's set-up and the cases no real server plays: a bind address this PC does not have,
// no server configured, a server too old, and the rhythm of the line watchdog.
class TestServerLinkSetup : public QObject
{
    Q_OBJECT

private slots:
    void bindAddressNotAvailable_data();
    void bindAddressNotAvailable();
    void fallbackAddressServesBothServers();
    void noServerConfigured();
    void refusesServerOlderThan65();
    void versionNotHeardInTimeIsNotHeldDown();
    void lineWatchdogRhythm();
};

void TestServerLinkSetup::bindAddressNotAvailable_data()
{
    QTest::addColumn<QString>("defaultIp");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("primaryBound");
    QTest::newRow("reverts to the PC's address")
        << ClientIp
        << QStringLiteral(
               "Cannot assign requested address of %1 as a local IP\r\rWill revert to Default of %2 instead.")
               .arg(ForeignIp, ClientIp)
        << true;
    QTest::newRow("the PC's address itself")
        << ForeignIp
        << QStringLiteral("Cannot assign requested address of %1 as a local IP\r\r").arg(ForeignIp) << false;
}

void TestServerLinkSetup::bindAddressNotAvailable()
{
    QFETCH(QString, defaultIp);
    QFETCH(QString, box);
    QFETCH(bool, primaryBound);
    ServerLink link;
    link.setIntervals(quick());
    QStringList boxes;
    link.setCriticalBox([&boxes](const QString &text) { boxes << text; });
    link.openNetwork({FakeServerIp, TestAddress::loopback(2, 12), ForeignIp, defaultIp});

    QCOMPARE(boxes, QStringList{box});
    QCOMPARE(link.localBindIP(), defaultIp);
    QCOMPARE(link.primary().isBound(), primaryBound);
    QCOMPARE(link.secondary().isBound(), primaryBound); // both sockets are bound again
    if (primaryBound)
        QCOMPARE(link.hostAddress(), ClientIp);
    QVERIFY(link.PollTimer.isActive());
}

void TestServerLinkSetup::fallbackAddressServesBothServers()
{
    // After the fallback the link works as with the PC's own address set by hand: both servers
    // hear the first poll and version request at once, from that address, and the version is
    // accepted. The first regular poll comes after the version check here, as it does in the
    // client (5 s each), so only the polls of the set-up can have answered it.
    const QString secondaryIp = TestAddress::loopback(2, 12);
    FakeServer primaryServer(FakeServerIp, true);
    FakeServer secondaryServer(secondaryIp, false);
    QVERIFY(primaryServer.isBound() && secondaryServer.isBound());

    ServerLink::Intervals intervals = quick();
    intervals.firstPoll = 5000;
    ServerLink link;
    link.setIntervals(intervals);
    QStringList boxes;
    link.setCriticalBox([&boxes](const QString &text) { boxes << text; });
    link.openNetwork({FakeServerIp, secondaryIp, ForeignIp, ClientIp});
    QCOMPARE(boxes.size(), 1); // the fallback's own box
    QVERIFY(link.primary().isBound() && link.secondary().isBound());

    for (const FakeServer *server : {&primaryServer, &secondaryServer}) {
        QTRY_COMPARE(server->heard(ClientIp, "POLL: HOSTNAME:"), 1);
        QTRY_COMPARE(server->heard(ClientIp, "COMMAND:REQUESTVANTOSERVERVERSION"), 1);
    }
    QTRY_VERIFY(link.PrimaryServerUp() && link.SecondaryServerUp());
    QCOMPARE(link.serverVersion().major, 6);
    QCOMPARE(link.serverVersion().minor, 500);
    // The check has run and accepted it: polling goes on, no second box.
    QTRY_VERIFY(!link.GetServerVersionTimer.isActive());
    QVERIFY(link.PollTimer.isActive());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(link.PrimaryServerUp() && link.SecondaryServerUp());
}

void TestServerLinkSetup::noServerConfigured()
{
    ServerLink link;
    link.setIntervals(quick());
    ServerStatusWidget lights(&link);
    QVERIFY(lights.isHidden()); // serial mode until the network set-up ran
    link.openNetwork({QString(), QString(), ClientIp, ClientIp});
    QVERIFY(!lights.isHidden());

    // The secondary's display says that none is configured; the primary stays up, as nothing
    // has been sent to it.
    QTRY_COMPARE(link.secondary().display().toolTip,
                 QStringLiteral("No Secondary Server has been specified..."));
    QCOMPARE(link.secondary().display().light, ServerChannel::Light::Grey);
    QVERIFY(!link.secondary().display().warningShown);
    QVERIFY(link.PrimaryServerUp());
    QVERIFY(!link.SecondaryServerUp());
    QCOMPARE(lights.SecondaryServerStatusImage->toolTip(),
             QStringLiteral("No Secondary Server has been specified..."));
    QVERIFY(lights.SecondaryServerWarningLabel->isHidden());

    // The first packet goes to the primary and is not answered: it is down, its light blinks red.
    QSignalSpy monitor(&link, &ServerLink::monitorEvent);
    link.sendRS232(VelonPacket::logical(5, 0, 0x00, 0, 0));
    QTRY_VERIFY(!link.PrimaryServerUp());
    QCOMPARE(link.primary().display().toolTip, QStringLiteral("No Connection..."));
    QCOMPARE(lights.PrimaryServerStatusImage->toolTip(), QStringLiteral("No Connection..."));
    QVERIFY(!lights.PrimaryServerWarningLabel->isHidden());
    QCOMPARE(lights.PrimaryServerWarningLabel->text(), QStringLiteral("Primary Server is Unreachable!"));
    QTRY_COMPARE(lights.PrimaryServerisPresentShape->palette().color(QPalette::Window), QColor(255, 0, 0));
    QTRY_COMPARE(lights.PrimaryServerisPresentShape->palette().color(QPalette::Window),
                 QColor(128, 128, 128));

    // With no server up, a packet is not sent; the monitor says so.
    link.sendRS232(VelonPacket::logical(5, 0, 0x00, 0, 0));
    QCOMPARE(monitor.size(), 1);
    QCOMPARE(monitor.at(0).at(0).toString(), QStringLiteral("Warning **"));
    QVERIFY(monitor.at(0).at(1).toString().contains(QStringLiteral("1C 05 00 00")));
}

void TestServerLinkSetup::refusesServerOlderThan65()
{
    FakeServer oldServer(FakeServerIp, true, "VANTOSERVERVERSION:MAJOR:6 MINOR:4 BUILD:7");
    QVERIFY(oldServer.isBound());

    ServerLink link;
    link.setIntervals(quick());
    QStringList boxes;
    link.setCriticalBox([&boxes](const QString &text) { boxes << text; });
    link.openNetwork({FakeServerIp, QString(), ClientIp, ClientIp});
    QTRY_COMPARE(link.serverVersion().minor, 4);
    QTRY_COMPARE(boxes, QStringList{QStringLiteral(
                            "Vantorel Server v6.5 is required to operate with this version\r\n\r\n")});
    QVERIFY(oldServer.heard(ClientIp, "POLL:") > 0);
    QVERIFY(!link.PollTimer.isActive());

    // What the refused server still sends, such as a late answer to the last poll, must not mark
    // it up again: no later poll would ever mark it down.
    // (A real late answer may arrive as well, so the arrivals are counted from at least.)
    QSignalSpy arrivals(&link.primary(), &ServerChannel::datagramArrived);
    oldServer.tell(ClientIp, "OK   :" + FakeServerIp.toLatin1());
    QTRY_VERIFY(arrivals.size() >= 1);
    QTRY_VERIFY(!link.PrimaryServerUp());
    QCOMPARE(link.primary().display().toolTip, QStringLiteral("No Connection..."));
    const qsizetype before = arrivals.size();
    oldServer.tell(ClientIp, "OK   :" + FakeServerIp.toLatin1());
    QTRY_VERIFY(arrivals.size() > before);
    QVERIFY(!link.primary().lightTimer.isActive());
    QVERIFY(!link.PrimaryServerUp());
}

void TestServerLinkSetup::versionNotHeardInTimeIsNotHeldDown()
{
    // A server that answers polls but not the version request by the check: refused as v0.0,
    // marked down, but only slow as far as the client knows, so its next answer marks it up.
    FakeServer slowServer(FakeServerIp, true, QByteArray());
    QVERIFY(slowServer.isBound());

    ServerLink link;
    link.setIntervals(quick());
    QStringList boxes;
    link.setCriticalBox([&boxes](const QString &text) { boxes << text; });
    link.openNetwork({FakeServerIp, QString(), ClientIp, ClientIp});
    QTRY_COMPARE(boxes.size(), 1);
    QCOMPARE(link.serverVersion().major, 0);
    QVERIFY(!link.PollTimer.isActive());
    QTRY_VERIFY(!link.PrimaryServerUp());

    slowServer.tell(ClientIp, "OK   :" + FakeServerIp.toLatin1());
    QTRY_VERIFY(link.PrimaryServerUp());
}

void TestServerLinkSetup::lineWatchdogRhythm()
{
    LineWatchdog watchdog;
    QList<QByteArray> sent;
    watchdog.setSender([&sent](const QByteArray &d) { sent << d; });
    QSignalSpy rts(&watchdog, &LineWatchdog::rtsChanged);

    watchdog.start();
    QVERIFY(watchdog.DTRPulseTimer.isActive());
    QVERIFY(watchdog.WatchDogPeriodTimer.isActive());
    QCOMPARE(watchdog.DTRPulseTimer.interval(), 1000);
    QCOMPARE(watchdog.WatchDogPeriodTimer.interval(), 10000);
    QVERIFY(!watchdog.WatchDogRTSTickTimer.isActive());
    watchdog.DTRPulseTimer.stop();
    watchdog.WatchDogPeriodTimer.stop();

    // DTR: off first, then on, every tick.
    for (int i = 0; i < 3; ++i)
        watchdog.DTRPulseTimer_Timer();
    QCOMPARE(sent, (QList<QByteArray>{"WATCHDOG:DTROFF ENDWATCHDOG", "WATCHDOG:DTRON ENDWATCHDOG",
                                      "WATCHDOG:DTROFF ENDWATCHDOG"}));
    sent.clear();

    // RTS: each period starts a burst of ten ticks, on first and off last.
    for (int burst = 0; burst < 2; ++burst) {
        watchdog.WatchDogPeriodTimer_Timer();
        QVERIFY(watchdog.WatchDogRTSTickTimer.isActive());
        QCOMPARE(watchdog.WatchDogRTSTickTimer.interval(), 200);
        for (int tick = 0; tick < 10; ++tick)
            watchdog.WatchDogRTSTickTimer_Timer();
        QVERIFY(!watchdog.WatchDogRTSTickTimer.isActive());
    }
    QCOMPARE(sent.size(), 20);
    for (int i = 0; i < sent.size(); ++i)
        QCOMPARE(sent.at(i), i % 2 == 0 ? QByteArray("WATCHDOG:RTSON ENDWATCHDOG")
                                        : QByteArray("WATCHDOG:RTSOFF ENDWATCHDOG"));
    QVERIFY(!watchdog.rtsOn());
    QCOMPARE(rts.size(), 20);
}

QTEST_MAIN(TestServerLinkSetup)
#include "tst_serverlinksetup.moc"
