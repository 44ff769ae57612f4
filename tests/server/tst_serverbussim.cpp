/*
 * Runs the server fixture with the bus simulator as its building and two UDP peers as clients.
 * start tears down anything left over, builds the fixture and logs both peers on. It then waits
 * for the second peer's voltage status and drops the greetings; tests that need other settings
 * call start again. Tests send packets from a client or the server, or inject bytes at the
 * simulator, sometimes after setting a simulator fault through command(). They then check relays,
 * the transmit queue, the write history, monitor rows and the area tables of server and simulator.
 */
#include "areapresettable.h"
#include "clientdatagrams.h"
#include "clock.h"
#include "datagramhandler.h"
#include "monitorlog.h"
#include "releasehistory.h"
#include "seriallink.h"
#include "serverfixture.h"
#include "transmitqueue.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString ServerIp = TestAddress::loopback(0, 1);
const QString FirstIp = TestAddress::loopback(0, 2);
const QString SecondIp = TestAddress::loopback(0, 3);
const QString BroadcastIp = TestAddress::loopback(0, 200);



// Takes a one-based preset and puts preset - 1 in the packet. recall(3, 2) carries 1, and the
// simulator then answers "OK 2" for area 3.
QByteArray recall(int area, int preset)
{
    return VelonPacket::logical(quint8(area), quint8(preset - 1), VelonPacket::SelectPreset, 0, 0);
}
} // namespace

using namespace ClientDatagrams;

// The server on the bus simulator's building: packets of the clients reach the bus and are
// retired by the bus's own echo, the building's traffic reaches every client, and the simulator's
// faults (no echo, merged and split echoes) are survived.
class TestServerBusSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clientPacketsReachTheBuilding();
    void shutdownNoticeIsRetiredByItsEcho();
    void wallPanelPacketIsRelayed();
    void missingEchoDropsTheHead();
    void mergedEchoAndAnswer();
    void splitEcho();

private:
    void start(const ServerFixture::Extra &extra = {});
    BusSimProcess &simulator() { return *m_server->simulator; }

    PinnedStamp m_stamp;
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<UdpPeer> m_first;
    std::unique_ptr<UdpPeer> m_second;
};

void TestServerBusSim::start(const ServerFixture::Extra &extra)
{
    // Peers and server are reset first, so a test can call start again after init has already run
    // it.
    m_first.reset();
    m_second.reset();
    m_server.reset();
    m_server = std::make_unique<ServerFixture>(ServerIp, BroadcastIp, extra, ServerFixture::Bus::Simulator);
    if (m_server->bindRefused())
        QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    m_server->engine->link()->setReleaseRate(200);
    m_first = std::make_unique<UdpPeer>(FirstIp);
    m_second = std::make_unique<UdpPeer>(SecondIp);
    QSignalSpy handled(m_server->engine->handler(), &DatagramHandler::handled);
    m_first->send("POLL: HOSTNAME:firstENDHOSTNAME", ServerIp);
    m_second->send("POLL: HOSTNAME:secondENDHOSTNAME", ServerIp);
    QTRY_COMPARE(handled.size(), 2);
    // The voltage status on the second peer marks the end of the logon greetings, which take()
    // then discards.
    QVERIFY(m_second->waitForPrefix("VelonVoltageOK"));
    m_first->take();
    m_second->take();
}

void TestServerBusSim::init()
{
    start();
}

void TestServerBusSim::cleanup()
{
    m_first.reset();
    m_second.reset();
    m_server.reset();
}

void TestServerBusSim::clientPacketsReachTheBuilding()
{
    const QByteArray p1 = recall(3, 2);
    const QByteArray p2 = recall(4, 3);
    m_first->send(rs232(p1, FirstIp), ServerIp);
    m_second->send(rs232(p2, SecondIp), ServerIp);

    const QList<QByteArray> expected{relay(p1, QStringLiteral("Network")), relay(p2, QStringLiteral("Network"))};
    QVERIFY(m_second->waitForPrefix(expected.last()));
    QVERIFY(m_first->waitForPrefix(expected.last()));
    QCOMPARE(relays(*m_first), expected);
    QCOMPARE(relays(*m_second), expected);
    QCOMPARE(m_server->engine->queue()->size(), 0);
    // Each packet was written once, retired by its echo, and applied by the building.
    QCOMPARE(m_server->engine->link()->history()->lines().size(), 2);
    // The simulator's own state confirms the recalls were applied: area 3 at preset 2 and area 4
    // at preset 3.
    QCOMPARE(simulator().command(QStringLiteral("preset 3")), QStringLiteral("OK 2"));
    QCOMPARE(simulator().command(QStringLiteral("preset 4")), QStringLiteral("OK 3"));
    QCOMPARE(m_server->engine->areas()->preset(3), 2);
    // The expected lines are rebuilt with Clock::now() at check time. The comparison therefore
    // needs the time shown to match the one recorded at write time.
    QCOMPARE(m_server->engine->link()->history()->lines(),
             (QStringList{TransmitQueue::displayLine(p1, FirstIp, Clock::now()),
                          TransmitQueue::displayLine(p2, SecondIp, Clock::now())}));
    // Each echo is logged under its sender, as the waiting list showed it between "from" and "at".
    const QList<MonitorLog::Row> &rows = m_server->engine->monitor()->rows();
    // The two newest rows are the echoes, in sending order. Each origin is the sender's address
    // padded with one space on each side.
    QCOMPARE(rows.at(rows.size() - 2).type, MonitorLog::TypeEcho);
    QCOMPARE(rows.at(rows.size() - 2).data, VelonPacket::trimmedText(p1));
    QCOMPARE(rows.at(rows.size() - 2).origin, QLatin1Char(' ') + FirstIp + QLatin1Char(' '));
    QCOMPARE(rows.last().origin, QLatin1Char(' ') + SecondIp + QLatin1Char(' '));
}

void TestServerBusSim::shutdownNoticeIsRetiredByItsEcho()
{
    // A closing client's notice is no packet: its echo must retire it before the next write even
    // when the release rate is shorter than the quiet spell after which stray bytes come out.
    SerialLink *link = m_server->engine->link();
    link->setReleaseRate(80);
    QVERIFY(link->releaseRate() < SerialLink::QuietInterval);
    const QByteArray notice("C144519");
    m_first->send(rs232(notice, FirstIp), ServerIp);
    QTRY_VERIFY(link->history()->lines().size() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->engine->queue()->size(), 0, 10000);
    // Exactly one write: the echo retired the notice before a second write was due.
    QCOMPARE(link->history()->lines().size(), 1);
    QVERIFY(m_first->waitForPrefix(relay(notice, QStringLiteral("Network"))));
    QCOMPARE(relays(*m_first), QList<QByteArray>{relay(notice, QStringLiteral("Network"))});
    QCOMPARE(link->noiseBytes(), 0);
    for (const MonitorLog::Row &row : m_server->engine->monitor()->rows())
        QVERIFY2(row.type != MonitorLog::TypeError, qPrintable(row.data + QLatin1Char(' ') + row.origin));
    QCOMPARE(m_server->engine->monitor()->rows().last().type, MonitorLog::TypeEcho);
}

void TestServerBusSim::wallPanelPacketIsRelayed()
{
    const QByteArray panel = *VelonPacket::bytesFromText(QStringLiteral("1C 05 00 0A 00 01 FF D5"));
    // The panel packet enters at the simulator rather than from a client. It is relayed with the
    // serial origin and applied to area 5 with one flash.
    QVERIFY(simulator().inject(panel));
    const QByteArray expected = relay(panel, QStringLiteral("Comms:"));
    QVERIFY(m_first->waitForPrefix(expected));
    QVERIFY(m_second->waitForPrefix(expected));
    QCOMPARE(m_server->engine->areas()->preset(5), 13);
    QCOMPARE(m_server->engine->flashes().size(), 1);
    QCOMPARE(m_server->engine->monitor()->rows().last().type, MonitorLog::TypeSerial);
    QCOMPARE(m_server->engine->monitor()->rows().last().origin, QStringLiteral("Com Port"));
}

void TestServerBusSim::missingEchoDropsTheHead()
{
    // start rebuilds the server allowing at most three writes per packet. The release rate is then
    // cut to 30 so the retries come quickly.
    start({{QStringLiteral("Limits/MaxWrites"), QStringLiteral("3")}});
    QCOMPARE(simulator().command(QStringLiteral("fault noecho")).left(2), QStringLiteral("OK"));
    m_server->engine->link()->setReleaseRate(30);
    const QByteArray lost = recall(2, 3);
    m_first->send(rs232(lost, FirstIp), ServerIp);
    MonitorLog *monitor = m_server->engine->monitor();
    QTRY_VERIFY(monitor->rows().last().type == MonitorLog::TypeError);
    QCOMPARE(monitor->rows().last().data, VelonPacket::trimmedText(lost));
    // After the third unanswered write the head is dropped. One error row names the packet and the
    // write count, the queue empties and the history holds exactly three writes.
    QVERIFY(monitor->rows().last().origin.startsWith(QStringLiteral("No echo after 3 writes")));
    QCOMPARE(m_server->engine->queue()->size(), 0);
    QCOMPARE(m_server->engine->link()->history()->lines().size(), 3);

    // The bus echoes again: the queue moves on.
    QCOMPARE(simulator().command(QStringLiteral("fault none")).left(2), QStringLiteral("OK"));
    // With echoes back and the rate restored, a new packet must go through normally, showing the
    // dropped head did not block the queue.
    m_server->engine->link()->setReleaseRate(200);
    const QByteArray next = recall(2, 4);
    m_first->send(rs232(next, FirstIp), ServerIp);
    QVERIFY(m_first->waitForPrefix(relay(next, QStringLiteral("Network"))));
    QCOMPARE(m_server->engine->queue()->size(), 0);
}

void TestServerBusSim::mergedEchoAndAnswer()
{
    // The echo of the server's own question arrives in one read with the building's answer: both
    // are cut apart, the question is retired and the answer fills the area table.
    QCOMPARE(simulator().command(QStringLiteral("fault merge")).left(2), QStringLiteral("OK"));
    ServerEngine *engine = m_server->engine.get();
    // The server queues its own question here, not a client's. The answer arriving in the same
    // read must set area 6 to preset 1.
    engine->queueOwnPacket(VelonPacket::logical(6, 0, VelonPacket::AskCurrentPreset, 0, 0));
    QTRY_COMPARE(engine->areas()->preset(6), 1);
    QCOMPARE(engine->queue()->size(), 0);
    const QByteArray answer = VelonPacket::logical(6, 0, VelonPacket::CurrentPresetReport, 0, 0);
    QVERIFY(m_first->waitForPrefix(relay(answer, QStringLiteral("Comms:"))));
    // The peer sees the question relayed with origin "Network", followed by the answer with
    // "Comms:".
    QCOMPARE(relays(*m_first), (QList<QByteArray>{relay(VelonPacket::logical(6, 0, VelonPacket::AskCurrentPreset, 0, 0), QStringLiteral("Network")),
                                                 relay(answer, QStringLiteral("Comms:"))}));
}

void TestServerBusSim::splitEcho()
{
    // Under the split fault the echo arrives in pieces. Together the pieces must retire the packet
    // after a single write and give exactly one relay.
    QCOMPARE(simulator().command(QStringLiteral("fault split 40")).left(2), QStringLiteral("OK"));
    const QByteArray p = recall(7, 2);
    m_first->send(rs232(p, FirstIp), ServerIp);
    QVERIFY(m_first->waitForPrefix(relay(p, QStringLiteral("Network"))));
    QCOMPARE(relays(*m_first), QList<QByteArray>{relay(p, QStringLiteral("Network"))});
    QCOMPARE(m_server->engine->queue()->size(), 0);
    QCOMPARE(m_server->engine->link()->history()->lines().size(), 1);
}

QTEST_GUILESS_MAIN(TestServerBusSim)
#include "tst_serverbussim.moc"
