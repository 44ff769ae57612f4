/*
 * Drives a server fixture whose serial port sits on a pseudo-terminal, with two UDP peers logged
 * on as clients. init starts the fixture, skips when the privileged UDP port cannot be bound, and
 * logs both peers on. It then discards their greeting datagrams, so each test sees only its own
 * traffic; cleanup destroys the peers before the server. Tests inject raw bytes at the bus side,
 * then check each peer's relays, the area table, flashes, monitor rows and the link's noise and
 * held counters. Some tests call cleanup and start again with extra settings for the port or USB
 * mode.
 */
#include "areapresettable.h"
#include "busrelay.h"
#include "clientdatagrams.h"
#include "clientlist.h"
#include "datagramhandler.h"
#include "monitorlog.h"
#include "seriallink.h"
#include "serverfixture.h"
#include "transmitqueue.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <poll.h>

namespace {
const QString ServerIp = TestAddress::loopback(0, 1);
const QString FirstIp = TestAddress::loopback(0, 2);
const QString SecondIp = TestAddress::loopback(0, 3);
const QString BroadcastIp = TestAddress::loopback(0, 200);

// Dereferences the parsed result directly, so the text must be a valid packet text. It is called
// only with literal packet strings.
QByteArray packet(const char *text)
{
    return *VelonPacket::bytesFromText(QString::fromLatin1(text));
}
} // namespace

using namespace ClientDatagrams;

// The serial side of the server against a bus on a pseudo-terminal that the test drives byte by
// byte: everything the bus sends is cut into packets, logged, decoded and relayed to every client,
// whatever its checksum, length or origin. (The traffic of the clients' own packets through the
// bus simulator's building is tested in tst_serverbussim.)
class TestServerBus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void busPackets_data();
    void busPackets();
    void burstIsRelayedInOneStep();
    void noiseIsDroppedAndCounted_data();
    void noiseIsDroppedAndCounted();
    void noticesAreRelayed_data();
    void noticesAreRelayed();
    void splitFrameIsRelayedWhole();
    void vanishedPortIsReopened();
    void inboxRunningDrySendsEmptyRelay();
    void tickTakesWhatTheBusHolds();
    void usbModeReadsAfterQuiet();
    void closedPortKeepsQueueing();

private:
    void start(const ServerFixture::Extra &extra = {});
    void logOn();

    PinnedStamp m_stamp;
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<UdpPeer> m_first;
    std::unique_ptr<UdpPeer> m_second;
};

void TestServerBus::start(const ServerFixture::Extra &extra)
{
    m_server = std::make_unique<ServerFixture>(ServerIp, BroadcastIp, extra);
    if (m_server->bindRefused())
        QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    m_first = std::make_unique<UdpPeer>(FirstIp);
    m_second = std::make_unique<UdpPeer>(SecondIp);
    QVERIFY(m_first->isBound() && m_second->isBound());
    m_server->engine->link()->setReleaseRate(200);
}

void TestServerBus::init()
{
    start();
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    logOn();
}

void TestServerBus::logOn()
{
    QSignalSpy handled(m_server->engine->handler(), &DatagramHandler::handled);
    m_first->send("POLL: HOSTNAME:firstENDHOSTNAME", ServerIp);
    m_second->send("POLL: HOSTNAME:secondENDHOSTNAME", ServerIp);
    // Both POLL datagrams must be handled before waiting for replies. Each peer then expects three
    // datagrams, which take() throws away.
    QTRY_COMPARE(handled.size(), 2);
    QVERIFY(m_first->waitForCount(3)); // ack and both status texts
    m_first->take();
    QVERIFY(m_second->waitForCount(3));
    m_second->take();
}

void TestServerBus::cleanup()
{
    m_first.reset();
    m_second.reset();
    m_server.reset();
}

void TestServerBus::busPackets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("logType");

    // Each row gives the injected bytes, the area to read back, the preset that area must then
    // hold and the monitor row's type. A preset of 0 also means no flash is expected.
    QTest::newRow("recall preset 5 of bank 1") << packet("1C 05 00 0A 00 01 FF D5") << 5 << 13 << "232/485";
    QTest::newRow("recall preset 2 of bank 0") << packet("1C 05 00 01 00 00 FF DF") << 5 << 2 << "232/485";
    QTest::newRow("preset report") << packet("1C 05 00 62 00 00 FF 7E") << 5 << 1 << "232/485";
    QTest::newRow("select preset 60 by number")
        << VelonPacket::logical(9, 59, VelonPacket::SelectPreset, 0, 0) << 9 << 60 << "232/485";
    // Differs from the first row only in its last byte. It is still relayed, but it is logged as
    // an error and leaves area 5's preset at 0.
    QTest::newRow("wrong checksum") << packet("1C 05 00 0A 00 01 FF D6") << 5 << 0 << "ERROR ***";
    // withChecksum appends a checksum to the seven bytes, so this row differs from the first only
    // in its first byte. It must leave the preset at 0.
    QTest::newRow("device message") << VelonPacket::withChecksum(packet("5C 05 00 0A 00 01 FF")) << 5 << 0
                                    << "232/485";
    QTest::newRow("area 0") << VelonPacket::logical(0, 0, 0x00, 0, 0) << 0 << 0 << "232/485";
    QTest::newRow("channel level") << VelonPacket::logical(5, 3, VelonPacket::SetChannel, 10, 0) << 5 << 0
                                   << "232/485";
}

void TestServerBus::busPackets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, area);
    QFETCH(int, preset);
    QFETCH(QString, logType);

    m_server->bus.inject(bytes);
    const QByteArray expected = relay(bytes, QStringLiteral("Comms:"));
    QVERIFY(m_second->waitForPrefix(expected));
    // Both peers must hold exactly this one relay, whatever the packet's checksum or type.
    QCOMPARE(relays(*m_first), QList<QByteArray>{expected});
    QCOMPARE(relays(*m_second), QList<QByteArray>{expected});
    QCOMPARE(m_server->engine->areas()->preset(area), preset);
    // One flash is expected for a packet that set a preset, none otherwise.
    QCOMPARE(m_server->engine->flashes().size(), preset ? 1 : 0);
    const MonitorLog::Row row = m_server->engine->monitor()->rows().last();
    QCOMPARE(row.type, logType);
    // The log keeps the packet's text form rather than its raw bytes, and names the serial side as
    // origin "Com Port".
    QCOMPARE(row.data, VelonPacket::trimmedText(bytes));
    QCOMPARE(row.origin, QStringLiteral("Com Port"));
}

void TestServerBus::burstIsRelayedInOneStep()
{
    QByteArray burst;
    QList<QByteArray> expected;
    // Forty select packets for areas 1 to 40 go in a single write, so the link must cut them apart
    // itself.
    for (int area = 1; area <= 40; ++area) {
        const QByteArray p = VelonPacket::logical(quint8(area), 0, VelonPacket::SelectPreset, 0, 0);
        burst += p;
        expected.append(relay(p, QStringLiteral("Comms:")));
    }
    m_server->bus.inject(burst);
    QVERIFY(m_first->waitForPrefix(expected.last()));
    // All forty relays arrive in order, and the relay holds nothing back once the last one is out.
    QCOMPARE(relays(*m_first), expected);
    QCOMPARE(m_server->engine->relay()->waiting(), 0);
}

void TestServerBus::noiseIsDroppedAndCounted_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("a frame cut short") << packet("1C 05 00 00 00 00 FF");
    QTest::newRow("bytes without a start byte") << QByteArray(100, '\x58');
    QTest::newRow("30 KB without a start byte") << QByteArray(30000, '\x58');
    // mixed holds i*37 mod 251 for i = 0..1999, values 0 to 250. The bytes 1C and 5C, which begin
    // this file's packets, are replaced so no frame can start inside the noise.
    QByteArray mixed;
    for (int i = 0; i < 2000; ++i)
        mixed += char(i * 37 % 251);
    QTest::newRow("random bytes") << mixed.replace('\x1C', '\x1D').replace('\x5C', '\x5D');
}

void TestServerBus::noiseIsDroppedAndCounted()
{
    QFETCH(QByteArray, noise);
    SerialLink *link = m_server->engine->link();
    // In portions the pseudo-terminal's buffer takes whole, as a line delivers them anyway.
    for (qsizetype at = 0; at < noise.size(); at += 2048) {
        m_server->bus.inject(noise.mid(at, 2048));
        // Every byte written so far must be counted as either noise or held. For 30000 bytes the
        // targets are 2048, 4096 … 28672 and finally 30000, which std::min clamps from 30720.
        QTRY_COMPARE(link->noiseBytes() + link->heldBytes(), qint64(std::min(at + 2048, noise.size())));
    }
    // Held bytes end up counted as noise too, so the noise count reaches the full size.
    QTRY_COMPARE(link->noiseBytes(), qint64(noise.size()));
    // A packet after the noise is relayed, and it is the only relay.
    const QByteArray p = packet("1C 05 00 62 00 00 FF 7E");
    m_server->bus.inject(p);
    const QByteArray expected = relay(p, QStringLiteral("Comms:"));
    QVERIFY(m_first->waitForPrefix(expected));
    QCOMPARE(relays(*m_first), QList<QByteArray>{expected});
    // The drop must also be reported by an error row whose origin starts with "Line noise dropped:
    // ".
    bool reported = false;
    for (const MonitorLog::Row &row : m_server->engine->monitor()->rows())
        reported |= row.type == MonitorLog::TypeError &&
                    row.origin.startsWith(QStringLiteral("Line noise dropped: "));
    QVERIFY(reported);
}

void TestServerBus::noticesAreRelayed_data()
{
    QTest::addColumn<QByteArray>("notice");
    // Neither notice is a framed packet, yet both must be relayed without adding to the noise
    // count.
    QTest::newRow("shutdown notice") << QByteArray("C174502");
    QTest::newRow("start message") << QByteArray("\x41");
}

void TestServerBus::noticesAreRelayed()
{
    QFETCH(QByteArray, notice);
    m_server->bus.inject(notice);
    const QString text = VelonPacket::trimmedText(notice);
    // The relay carries the text's length as four zero-padded digits. "C174502" has seven
    // characters, giving "RS232:0007:C174502 D: ", followed by the stamp and origin "Comms:".
    const QByteArray expected =
        QStringLiteral("RS232:%1:%2 D: ").arg(text.size(), 4, 10, QLatin1Char('0')).arg(text).toLatin1() +
        Stamp.toLatin1() + " O:Comms:";
    QVERIFY(m_first->waitForPrefix(expected));
    QCOMPARE(m_server->engine->link()->noiseBytes(), 0);
}

void TestServerBus::splitFrameIsRelayedWhole()
{
    // A USB adapter may pause inside a frame for longer than the line's quiet interval.
    const QByteArray p = packet("1C 05 00 0A 00 01 FF D5");
    // The first three bytes sit alone for three quiet intervals before the remaining five arrive.
    // The link must still join them into one relay with no noise.
    m_server->bus.inject(p.left(3));
    QTest::qWait(3 * SerialLink::QuietInterval);
    m_server->bus.inject(p.mid(3));
    const QByteArray expected = relay(p, QStringLiteral("Comms:"));
    QVERIFY(m_first->waitForPrefix(expected));
    QCOMPARE(relays(*m_first), QList<QByteArray>{expected});
    QCOMPARE(m_server->engine->link()->noiseBytes(), 0);
}

void TestServerBus::vanishedPortIsReopened()
{
    // A bus simulator with a fixed link name stands for an adapter unplugged and plugged back in:
    // the new simulator's pseudo-terminal is another device behind the same link.
    cleanup();
    // The link path includes the process id, so it is distinct per test process.
    const QString link =
        QDir::temp().filePath(QStringLiteral("vantorel-reopen-%1").arg(QCoreApplication::applicationPid()));
    auto bus = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--link"), link});
    QVERIFY2(bus->isRunning(), qPrintable(bus->errorText()));
    // The server is given the link path as its port, so it opens whichever pseudo-terminal the
    // link points at.
    start({{QStringLiteral("Comms/ComPort"), link}});
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    logOn();
    ServerEngine &engine = *m_server->engine;
    m_server->port.setReopenInterval(200);
    m_server->port.setStaleAfter(0); // every packet queued before a try is too old by then
    // Counts monitor rows of one type whose origin begins with the given text.
    const auto rows = [&engine](const QString &type, const QString &start) {
        const QList<MonitorLog::Row> &all = engine.monitor()->rows();
        return std::count_if(all.cbegin(), all.cend(), [&](const MonitorLog::Row &r) {
            return r.type == type && r.origin.startsWith(start);
        });
    };

    // Destroying the simulator removes the device. The port must close, log one error row and
    // start trying to reopen.
    bus.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->port.isOpen(), 5000);
    QTRY_COMPARE(rows(MonitorLog::TypeError, QStringLiteral("Serial port %1 (").arg(link)), 1);
    QVERIFY(m_server->port.isReopening());
    // A recall sent while the bus is away waits for it.
    const QByteArray late = VelonPacket::logical(6, 2, VelonPacket::SelectPreset, 0, 0);
    // The port is closed, so the client's packet stays in the transmit queue.
    m_first->send(rs232(late, FirstIp), ServerIp);
    QTRY_COMPARE(engine.queue()->size(), 1);

    bus = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--link"), link});
    QVERIFY2(bus->isRunning(), qPrintable(bus->errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->port.isOpen(), 5000);
    // Reopening logs exactly one system row.
    QCOMPARE(rows(MonitorLog::TypeSystem, QStringLiteral("Serial port %1 open again").arg(link)), 1);
    // Too late for the room: dropped and counted, not sent.
    QCOMPARE(rows(MonitorLog::TypeError,
                  QStringLiteral("1 packet that waited more than 0 s for serial port %1").arg(link)),
             1);
    // With stale-after set to 0, the waiting packet is dropped at reopening, leaving the queue
    // empty. The retries in between added no further port error rows.
    QVERIFY(engine.queue()->isEmpty());
    QCOMPARE(rows(MonitorLog::TypeError, QStringLiteral("Serial port %1 (").arg(link)), 1);
    // Relays resume without a restart: a client's packet goes round the building again.
    const QByteArray p = VelonPacket::logical(6, 4, VelonPacket::SelectPreset, 0, 0);
    m_first->send(rs232(p, FirstIp), ServerIp);
    QVERIFY(m_second->waitForPrefix(relay(p, QStringLiteral("Network"))));
    // The new simulator's log must not contain the dropped recall, showing it was never written.
    QVERIFY(!bus->logText().contains(VelonPacket::trimmedText(late)));
}

void TestServerBus::inboxRunningDrySendsEmptyRelay()
{
    m_server->bus.inject(packet("1C 05 00 62 00 00 FF 7E"));
    // After the packet's relay, the peer must receive an empty relay, and the relay timer must
    // then be stopped.
    QVERIFY(m_first->waitForPrefix("RS232:0000:"));
    const QList<QByteArray> got = m_first->take();
    QCOMPARE(got.last(), QByteArray("RS232:0000: D:  O:"));
    QVERIFY(!m_server->engine->relay()->RS232Timer.isActive());
}

void TestServerBus::tickTakesWhatTheBusHolds()
{
    // The packet reaches the port, but the server has not yet handled the port's notification
    // (busy, or waiting for the processor) when the relay's tick comes.
    const QByteArray p = packet("1C 05 00 62 00 00 FF 7E");
    m_server->bus.inject(p);
    // poll returns once the bytes are readable on the port's descriptor, before the event loop has
    // delivered the port's notification. The timer slot is then called by hand.
    pollfd port{int(m_server->port.serialPort()->handle()), POLLIN, 0};
    QCOMPARE(::poll(&port, 1, UdpPeer::WaitMs), 1);
    m_server->engine->relay()->RS232Timer_Timer();
    // It goes with this tick, not with the next one after an empty relay.
    QVERIFY(m_first->waitForPrefix("RS232:"));
    QCOMPARE(m_first->take().first(), relay(p, QStringLiteral("Comms:")));
}

void TestServerBus::usbModeReadsAfterQuiet()
{
    cleanup();
    start({{QStringLiteral("Comms/useUSB"), QStringLiteral("1")},
           {QStringLiteral("Comms/USBDelay"), QStringLiteral("0")}});
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    logOn();
    // A USB delay of 0 in the settings leaves the link with its default delay.
    QCOMPARE(m_server->engine->link()->usbDelay(), SerialLink::DefaultUsbDelay);
    const int rowsBefore = int(m_server->engine->monitor()->rows().size());
    const QByteArray p = VelonPacket::logical(6, 4, VelonPacket::SelectPreset, 0, 0);
    m_first->send(rs232(p, FirstIp), ServerIp);
    // The client's packet goes through the bus and comes back relayed with origin "Comms". Nothing
    // stays queued, and area 6 then holds preset 5.
    QVERIFY(m_second->waitForPrefix(relay(p, QStringLiteral("Comms"))));
    QCOMPARE(m_server->engine->queue()->size(), 0);
    QCOMPARE(m_server->engine->areas()->preset(6), 5);
    // USB mode writes no monitor rows for what it reads.
    QCOMPARE(int(m_server->engine->monitor()->rows().size()), rowsBefore);
}

void TestServerBus::closedPortKeepsQueueing()
{
    cleanup();
    // A device path that does not exist makes opening fail with NotAvailable.
    start({{QStringLiteral("Comms/ComPort"), QStringLiteral("/dev/vantorel-no-such-port")}});
    QCOMPARE(m_server->outcome.portError, SerialBusPort::OpenError::NotAvailable);
    QSignalSpy notOpen(m_server->engine->link(), &SerialLink::portNotOpen);
    const QByteArray p = VelonPacket::logical(6, 4, VelonPacket::SelectPreset, 0, 0);
    m_first->send(rs232(p, FirstIp), ServerIp);
    m_first->send(rs232(p, FirstIp), ServerIp);
    // Writing to the closed port emits portNotOpen. Both packets still stay queued, and the client
    // still gets its "OK   :" reply.
    QVERIFY(notOpen.wait(2000));
    QTRY_COMPARE(m_server->engine->queue()->size(), 2);
    QVERIFY(m_first->waitForPrefix("OK   :"));
}

QTEST_GUILESS_MAIN(TestServerBus)
#include "tst_serverbus.moc"
