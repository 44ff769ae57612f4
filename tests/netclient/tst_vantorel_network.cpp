#include "buslink.h"
#include "bussimprocess.h"
#include "configdatabase.h"
#include "configsite.h"
#include "fakeserver.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "serverlink.h"
#include "serverprocess.h"
#include "serverstatuswidget.h"
#include "testaddress.h"
#include "udppeer.h"
#include "vantorel.h"
#include "velonpacket.h"

#include <QLabel>
#include <QNetworkInterface>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {
const QString ServerIp = TestAddress::loopback(3, 1);
const QString ClientIp = TestAddress::loopback(3, 2);
const QString ProbeIp = TestAddress::loopback(3, 5);

QByteArray recall(int area, int preset)
{
    return VelonPacket::logical(quint8(area), 0, *VelonPacket::recallOpcode(preset), 0,
                                quint8(VelonPacket::presetBank(preset)));
}

bool monitorHas(const MonitorListViewForm &monitor, const QString &origin, const QString &comment)
{
    const MonitorModel *model = monitor.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->text(r, MonitorModel::TypeColumn) == origin &&
            model->text(r, MonitorModel::CommandColumn) == comment)
            return true;
    }
    return false;
}
} // namespace

// The client program's main window started on a site in network mode, against the real server on
// the simulated bus: the start-up opens the server link and learns every area's preset from the
// server, packets reach the bus as datagrams and come back as relays, the status bar shows the
// server, the line watchdog runs, and the shutdown closes the sockets.
class TestVantorelNetwork : public QObject
{
    Q_OBJECT

private slots:
    void startsWorksAndEndsThroughTheServer();
    void fallsBackFromAnAddressOfAnotherPc();
};

void TestVantorelNetwork::startsWorksAndEndsThroughTheServer()
{
    if (!ServerProcess::mayBindServerPorts(ServerIp))
        QSKIP("binding UDP ports below 1024 needs root or CAP_NET_BIND_SERVICE");
    BusSimProcess bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
    ServerProcess server({bus.devicePath(), ServerIp, ClientIp, true});
    QVERIFY2(server.start(), qPrintable(server.errorText()));

    // Wait for the server to answer, then have a wall panel put area 5 in preset 4.
    UdpPeer probe(ProbeIp);
    QVERIFY(probe.isBound());
    QTimer poller;
    connect(&poller, &QTimer::timeout, this,
            [&] { probe.send("POLL: HOSTNAME:probeENDHOSTNAME", ServerIp); });
    poller.start(200);
    QVERIFY(probe.waitForPrefix("OK   :", 20000));
    QVERIFY(bus.inject(recall(5, 4)));
    QVERIFY(probe.waitForPrefix("RS232:0023:" + VelonPacket::trimmedText(recall(5, 4)).toLatin1()));
    poller.stop();

    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    {
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY(q.prepare(QStringLiteral("UPDATE Comms SET useTCP = 1, hostname = ?")));
        q.addBindValue(ServerIp);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        ConfigDatabase::close();
    }
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
        .setValue(QStringLiteral("Client/VTTCPIPLocalIP"), ClientIp);

    MessageBoxRecorder boxes;
    Vantorel window;
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
    QVERIFY(window.networkMode());
    QVERIFY(window.busLink()->networkMode());
    QVERIFY(monitorHas(*window.monitor(), QStringLiteral("System"),
                       QStringLiteral("TCP/IP comms engine looks for ") + ServerIp));

    // The start-up's area status request: the server's answer sets the area's preset.
    QTRY_COMPARE(window.busLink()->state().AreaPreset(5), 4);

    // A recall of the client reaches the bus and, relayed, updates the area's preset.
    window.sendRS232(recall(2, 3));
    QTRY_COMPARE(bus.command(QStringLiteral("preset 2")), QStringLiteral("OK 3"));
    QTRY_COMPARE(window.busLink()->state().AreaPreset(2), 3);

    // The status bar shows the server answering; the line watchdog runs.
    auto *lights = window.findChild<ServerStatusWidget *>();
    QVERIFY(lights);
    QVERIFY(!lights->isHidden());
    QTRY_COMPARE(lights->PrimaryServerStatusImage->toolTip(),
                 QStringLiteral("Successfully Connected to Primary Server at ") + ServerIp);
    QVERIFY(lights->PrimaryServerWarningLabel->isHidden());
    QVERIFY(window.serverLink()->lineWatchdog().DTRPulseTimer.isActive());
    QVERIFY(window.serverLink()->lineWatchdog().WatchDogPeriodTimer.isActive());

    window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
    QVERIFY(window.hasEnded());
    QVERIFY(!window.serverLink()->primary().isBound());
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
}

void TestVantorelNetwork::fallsBackFromAnAddressOfAnotherPc()
{
    // The client falls back to the PC's own address, which in a network of the test's own (the
    // loopback interface alone) is 127.0.0.1 and nobody else's.
    if (QNetworkInterface::allInterfaces().size() != 1 ||
        ServerLink::defaultLocalIp() != QStringLiteral("127.0.0.1"))
        QSKIP("needs a network of its own, with the loopback interface alone");
    const QString primaryIp = TestAddress::loopback(3, 11);
    const QString secondaryIp = TestAddress::loopback(3, 12);
    if (!ServerProcess::mayBindServerPorts(primaryIp))
        QSKIP("binding UDP ports below 1024 needs root or CAP_NET_BIND_SERVICE");
    FakeServer primary(primaryIp, true);
    FakeServer secondary(secondaryIp, false);
    QVERIFY(primary.isBound() && secondary.isBound());

    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    {
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY(
            q.prepare(QStringLiteral("UPDATE Comms SET useTCP = 1, hostname = ?, secondaryhostname = ?")));
        q.addBindValue(primaryIp);
        q.addBindValue(secondaryIp);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        ConfigDatabase::close();
    }
    // Reserved for documentation: never one of this PC's addresses.
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
        .setValue(QStringLiteral("Client/VTTCPIPLocalIP"), QStringLiteral("192.0.2.77"));

    MessageBoxRecorder boxes;
    Vantorel window;
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Cannot assign requested address of 192.0.2.77 as a "
                                        "local IP\r\rWill revert to Default of 127.0.0.1 instead.")});

    // Then it works as with 127.0.0.1 set by hand: both servers are polled and asked their
    // version at once, from that address, and both answer.
    const QString fallback = QStringLiteral("127.0.0.1");
    for (const FakeServer *server : {&primary, &secondary}) {
        QTRY_VERIFY(server->heard(fallback, "POLL: HOSTNAME:") >= 1);
        QTRY_VERIFY(server->heard(fallback, "COMMAND:REQUESTVANTOSERVERVERSION") >= 1);
    }
    ServerLink *link = window.serverLink();
    QTRY_VERIFY(link->PrimaryServerUp() && link->SecondaryServerUp());
    auto *lights = window.findChild<ServerStatusWidget *>();
    QVERIFY(lights);
    QTRY_VERIFY(lights->PrimaryServerWarningLabel->isHidden() &&
                lights->SecondaryServerWarningLabel->isHidden());
    // The version check (5 s after the start) accepts 6.500: polling goes on, no box.
    QTRY_VERIFY_WITH_TIMEOUT(!link->GetServerVersionTimer.isActive(), 15000);
    QCOMPARE(link->serverVersion().minor, 500);
    QVERIFY(link->PollTimer.isActive());
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(link->PrimaryServerUp() && link->SecondaryServerUp());

    window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
    QVERIFY(window.hasEnded());
}

QTEST_MAIN(TestVantorelNetwork)
#include "tst_vantorel_network.moc"
