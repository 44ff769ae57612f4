/*
 * Tests the server's datagram protocol over loopback sockets. Each test gets a fresh ServerFixture
 * and three UDP peers: a sender, another client and the broadcast address. A test sends datagrams,
 * then compares what each peer received, what was queued for the silent bus, the client list, the
 * handshake lines and the monitor log. deliver() is the usual synchronisation point: it waits for
 * the handler's handled signal and then drains every peer, so take() right after it needs no wait.
 * Tests that need other settings call cleanup() and then start() with extra settings.
 */
#include "addresschanger.h"
#include "areapresettable.h"
#include "clientlist.h"
#include "datagramhandler.h"
#include "linesupervision.h"
#include "monitorlog.h"
#include "serverfixture.h"
#include "transmitqueue.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each role gets its own loopback address, so the server tells senders apart by source address.
const QString ServerIp = TestAddress::loopback(0, 1);
const QString SenderIp = TestAddress::loopback(0, 2);
const QString OtherIp = TestAddress::loopback(0, 3);
const QString BroadcastIp = TestAddress::loopback(0, 200);
// The acknowledgement a sender receives for a datagram the handler deals with; it ends with the
// server's own address.
const QByteArray Ack = "OK   :" + ServerIp.toLatin1();
// These two line-state texts follow the Ack when the server has just added the sender as a client.
const QByteArray Cable = QByteArrayLiteral("VelonCableOK");
const QByteArray Voltage = QByteArrayLiteral("VelonVoltageOK");
// A valid eight-byte bus packet; badPacketFieldIsRefused_data derives its faulty fields from it,
// and altering only its last byte breaks the checksum.
const QByteArray Packet("\x1C\x05\x00\x00\x00\x00\xFF\xE0", 8);

// A client's poll, with the host name and address each closed by its end tag.
QByteArray poll(const QByteArray &host, const QString &ip)
{
    return "POLL: HOSTNAME:" + host + "ENDHOSTNAME  HOSTIP:" + ip.toLatin1() + "ENDHOSTIP";
}

// Pads a field of an address change request with blanks to AddressChanger::FieldWidth.
QByteArray padded(const QByteArray &value)
{
    return value.leftJustified(AddressChanger::FieldWidth, ' ');
}
} // namespace

using Datagrams = QList<QByteArray>;

// The datagram protocol through real sockets on loopback: each simulated PC has its own address,
// the server's real handler answers, and every text is compared to the byte.
class TestDatagramProtocol : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void datagrams_data();
    void datagrams();
    void emptyDatagramIsDropped();
    void addressChangeFromStrangerIsIgnored();
    void addressChangeFromAdministrationHost();
    void fullQueueRefusesPacket();
    void fullClientListRefusesNewcomer();
    void silentClientsAreDropped();
    void returningClientIsAddedAnew();
    void lineChangesReachEveryClient();
    void secondaryServerUsesItsPorts();
    void secondServerOnSameAddressCannotBind();
    void badPacketFieldIsRefused_data();
    void badPacketFieldIsRefused();
    void forgedEchoIsDropped_data();
    void forgedEchoIsDropped();
    void floodingSenderDoesNotStarveOthers();
    void senderBeyondItsRateIsDropped();

private:
    // Sends from a peer and waits until the handler has dealt with it.
    void deliver(UdpPeer &from, const QByteArray &datagram);
    void start(const ServerFixture::Extra &extra = {});

    // Held by pointer so that cleanup() can destroy them and start() can rebuild them with other
    // settings inside one test.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<UdpPeer> m_sender;
    std::unique_ptr<UdpPeer> m_other;
    std::unique_ptr<UdpPeer> m_broadcast;
};

// QSKIP and QVERIFY2 return from start() only, not from the test that called it, so a caller
// carries on after a refused bind or a failed set-up.
void TestDatagramProtocol::start(const ServerFixture::Extra &extra)
{
    m_server = std::make_unique<ServerFixture>(ServerIp, BroadcastIp, extra);
    if (m_server->bindRefused())
        QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    QVERIFY2(m_server->ready(), qPrintable(m_server->problem()));
    m_sender = std::make_unique<UdpPeer>(SenderIp);
    m_other = std::make_unique<UdpPeer>(OtherIp);
    m_broadcast = std::make_unique<UdpPeer>(BroadcastIp);
    // All three peers must be bound before anything is sent, or their answers would be lost.
    QVERIFY(m_sender->isBound() && m_other->isBound() && m_broadcast->isBound());
    // A silent bus: queued packets stay where the test can see them.
    m_server->bus.setEcho(false);
    // The DTR line stands as the start-up pulse leaves it.
    m_server->engine->lines()->setDtr(true);
}

// QTest runs this before every test function and before every data row, so each starts with a
// fresh server and empty peers.
void TestDatagramProtocol::init()
{
    start();
}

// The peers go before the server. Tests that call this themselves and then start() again are reset
// once more by QTest afterwards, which does nothing on empty pointers.
void TestDatagramProtocol::cleanup()
{
    m_sender.reset();
    m_other.reset();
    m_broadcast.reset();
    m_server.reset();
}

// The spy is made before sending, so the handled signal cannot fire unseen. The three-second wait
// turns a lost datagram into a failure instead of a hang.
void TestDatagramProtocol::deliver(UdpPeer &from, const QByteArray &datagram)
{
    QSignalSpy handled(m_server->engine->handler(), &DatagramHandler::handled);
    from.send(datagram, ServerIp);
    QVERIFY(handled.wait(3000));
    // Loopback delivery is done by the time the handler returns; read it all now.
    for (UdpPeer *p : {m_sender.get(), m_other.get(), m_broadcast.get()})
        p->drain();
}

// Each row gives the datagram the sender sends and whether the sender first polled as "setup". It
// then lists, in order, what each of the three peers receives, the packet left on the bus queue,
// the sender's name in the client list, and the RTS and DTR levels afterwards.
void TestDatagramProtocol::datagrams_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("senderListed");
    QTest::addColumn<Datagrams>("toSender");
    QTest::addColumn<Datagrams>("toOther");
    QTest::addColumn<Datagrams>("toBroadcast");
    QTest::addColumn<Datagrams>("queued");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<bool>("dtr");

    // A version request is answered to every listed client, and a listed sender gets the reply
    // before its Ack.
    const QByteArray version = "VANTOSERVERVERSION:MAJOR:6 MINOR:500 BUILD:50";
    // Its host name pc1 does not rename a sender already listed: the row expects "setup" to
    // remain.
    const QByteArray fullRs232 =
        "RS232:" + Packet + "ENDRS232  HOSTNAME:pc1ENDHOSTNAME  HOSTIP:127.7.1.2ENDHOSTIP";

    // A new client is listed under the polled host name and gets the line state after the Ack. A
    // listed client gets the Ack alone and keeps its name.
    QTest::newRow("poll from a new client")
        << poll("pc1", SenderIp) << false << Datagrams{Ack, Cable, Voltage} << Datagrams{} << Datagrams{}
        << Datagrams{} << QStringLiteral("pc1") << false << true;
    QTest::newRow("poll from a listed client")
        << poll("pc1", SenderIp) << true << Datagrams{Ack} << Datagrams{} << Datagrams{} << Datagrams{}
        << QStringLiteral("setup") << false << true;
    // Two blanks after the colon still parse, and the announced name is taken.
    QTest::newRow("address test of the configuration window")
        << QByteArray("POLL:  HOSTNAME:pc9ENDHOSTNAME  HOSTIP:127.7.1.2ENDHOSTIP") << false
        << Datagrams{Ack, Cable, Voltage} << Datagrams{} << Datagrams{} << Datagrams{}
        << QStringLiteral("pc9") << false << true;
    // Without a host name the sender is still listed, with an empty name, and the packet is
    // queued.
    QTest::newRow("packet without host name")
        << QByteArray("RS232:" + Packet + "ENDRS232") << false << Datagrams{Ack, Cable, Voltage}
        << Datagrams{} << Datagrams{} << Datagrams{Packet} << QStringLiteral("") << false << true;
    QTest::newRow("packet of a client") << fullRs232 << true << Datagrams{Ack} << Datagrams{} << Datagrams{}
                                        << Datagrams{Packet} << QStringLiteral("setup") << false << true;
    // This notice is queued as its own text rather than as a bus packet.
    QTest::newRow("shutdown notice of a closing client")
        << QByteArray("RS232:C174502ENDRS232") << true << Datagrams{Ack} << Datagrams{} << Datagrams{}
        << Datagrams{"C174502"} << QStringLiteral("setup") << false << true;
    // Of a packet field and an echo field in one datagram, only the packet is acted on, and
    // nothing is relayed to the other client.
    QTest::newRow("packet and echo: only the packet counts")
        << QByteArray("RS232:" + Packet + "ENDRS232 ECHO:helloENDECHO") << true << Datagrams{Ack}
        << Datagrams{} << Datagrams{} << Datagrams{Packet} << QStringLiteral("setup") << false << true;
    // Watchdog words may be padded with blanks. RTS follows them without any datagram to the
    // clients.
    QTest::newRow("RTS on") << QByteArray("WATCHDOG:RTSON ENDWATCHDOG") << true << Datagrams{Ack}
                            << Datagrams{} << Datagrams{} << Datagrams{} << QStringLiteral("setup") << true
                            << true;
    QTest::newRow("RTS on, padded") << QByteArray("WATCHDOG:  RTSON  ENDWATCHDOG") << true << Datagrams{Ack}
                                    << Datagrams{} << Datagrams{} << Datagrams{} << QStringLiteral("setup")
                                    << true << true;
    // DTR changes, unlike RTS changes, are announced to every listed client, and the sender hears
    // of the change before its Ack.
    QTest::newRow("DTR off") << QByteArray("WATCHDOG:DTROFF ENDWATCHDOG") << true << Datagrams{"DTROFF", Ack}
                             << Datagrams{"DTROFF"} << Datagrams{} << Datagrams{} << QStringLiteral("setup")
                             << false << false;
    QTest::newRow("DTR on") << QByteArray("WATCHDOG:DTRON ENDWATCHDOG") << true << Datagrams{"DTRON", Ack}
                            << Datagrams{"DTRON"} << Datagrams{} << Datagrams{} << QStringLiteral("setup")
                            << false << true;
    // An unknown word is acknowledged and leaves both lines as they were.
    QTest::newRow("unknown watchdog word")
        << QByteArray("WATCHDOG:RTSMAYBE ENDWATCHDOG") << true << Datagrams{Ack} << Datagrams{} << Datagrams{}
        << Datagrams{} << QStringLiteral("setup") << false << true;
    // The text between the ECHO tags, trailing blank included, is relayed to every listed client,
    // the sender among them.
    QTest::newRow("power-save request reaches everyone")
        << QByteArray("ECHO:BEAMTILE:CANIPOWERSAVE?017 ENDECHO") << true
        << Datagrams{"BEAMTILE:CANIPOWERSAVE?017 ", Ack} << Datagrams{"BEAMTILE:CANIPOWERSAVE?017 "}
        << Datagrams{} << Datagrams{} << QStringLiteral("setup") << false << true;
    QTest::newRow("power-save objection")
        << QByteArray("ECHO:BEAMTILE:DONOTPOWERSAVE017 ENDECHO") << true
        << Datagrams{"BEAMTILE:DONOTPOWERSAVE017 ", Ack} << Datagrams{"BEAMTILE:DONOTPOWERSAVE017 "}
        << Datagrams{} << Datagrams{} << QStringLiteral("setup") << false << true;
    // Without ENDECHO the field does not count, and only the Ack comes back.
    QTest::newRow("echo without its end tag")
        << QByteArray("ECHO:BEAMTILE:CANIPOWERSAVE?017 ") << true << Datagrams{Ack} << Datagrams{}
        << Datagrams{} << Datagrams{} << QStringLiteral("setup") << false << true;
    // The explicit length keeps the zero byte and everything after it in the datagram.
    QTest::newRow("echo of anything but a power-save text goes nowhere")
        << QByteArray("ECHO:a\x00\xFFz ENDECHO", 17) << true << Datagrams{Ack} << Datagrams{} << Datagrams{}
        << Datagrams{} << QStringLiteral("setup") << false << true;
    QTest::newRow("version from a listed client")
        << QByteArray("COMMAND:REQUESTVANTOSERVERVERSION ENDCOMMAND127.7.1.2ENDHOSTIP") << true
        << Datagrams{version, Ack} << Datagrams{version} << Datagrams{} << Datagrams{}
        << QStringLiteral("setup") << false << true;
    // The sender, added just now, gets the line state rather than the reply, and stays nameless.
    QTest::newRow("version from a new client goes to the listed ones")
        << QByteArray("COMMAND:REQUESTVANTOSERVERVERSION ENDCOMMAND127.7.1.2ENDHOSTIP") << false
        << Datagrams{Ack, Cable, Voltage} << Datagrams{version} << Datagrams{} << Datagrams{}
        << QStringLiteral("") << false << true;
    QTest::newRow("unknown command") << QByteArray("COMMAND:REBOOT ENDCOMMAND") << true << Datagrams{Ack}
                                     << Datagrams{} << Datagrams{} << Datagrams{} << QStringLiteral("setup")
                                     << false << true;
    // Each area given a preset in datagrams() goes to the broadcast address as a datagram of its
    // own, with area and preset written as three digits.
    QTest::newRow("area status") << QByteArray("Area Preset Status Request") << true << Datagrams{Ack}
                                 << Datagrams{}
                                 << Datagrams{"AREA:003 IS IN PRESET:012", "AREA:200 IS IN PRESET:001"}
                                 << Datagrams{} << QStringLiteral("setup") << false << true;
    // A trailing blank makes it a different text, so it is only acknowledged.
    QTest::newRow("area status is a whole text")
        << QByteArray("Area Preset Status Request ") << true << Datagrams{Ack} << Datagrams{} << Datagrams{}
        << Datagrams{} << QStringLiteral("setup") << false << true;
    // The address reply goes to the broadcast address, not back to the asker.
    QTest::newRow("address request") << QByteArray("Broadcast Request IP") << true << Datagrams{Ack}
                                     << Datagrams{} << Datagrams{"IP is:" + ServerIp.toLatin1()} << Datagrams{}
                                     << QStringLiteral("setup") << false << true;
    // A datagram with no known field still lists its sender, without a name.
    QTest::newRow("no field at all") << QByteArray("hello") << false << Datagrams{Ack, Cable, Voltage}
                                     << Datagrams{} << Datagrams{} << Datagrams{} << QStringLiteral("")
                                     << false << true;
}

// The other client is listed first, and for some rows the sender as "setup". All three peers are
// then emptied, so only the effects of the row's own datagram are compared.
void TestDatagramProtocol::datagrams()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, senderListed);
    QFETCH(Datagrams, toSender);
    QFETCH(Datagrams, toOther);
    QFETCH(Datagrams, toBroadcast);
    QFETCH(Datagrams, queued);
    QFETCH(QString, name);
    QFETCH(bool, rts);
    QFETCH(bool, dtr);

    ServerEngine &engine = *m_server->engine;
    engine.areas()->setPreset(3, 12);
    engine.areas()->setPreset(200, 1);
    deliver(*m_other, poll("other", OtherIp));
    if (senderListed)
        deliver(*m_sender, poll("setup", SenderIp));
    m_sender->take();
    m_other->take();
    m_broadcast->take();

    deliver(*m_sender, datagram);

    QCOMPARE(m_sender->take(), toSender);
    QCOMPARE(m_other->take(), toOther);
    QCOMPARE(m_broadcast->take(), toBroadcast);
    // A row queues one packet at most; with the bus silent it stays at the head.
    QCOMPARE(engine.queue()->size(), queued.size());
    if (!queued.isEmpty())
        QCOMPARE(engine.queue()->head().packet, queued.first());
    // The other client was listed first, so index 1 is the sender in every row, whether it was
    // listed by the set-up poll or by the row's datagram.
    QCOMPARE(engine.clients()->size(), 2);
    QCOMPARE(engine.clients()->clients().at(1).address, SenderIp);
    QCOMPARE(engine.clients()->clients().at(1).name, name);
    // Both the engine's view and the fake's level are compared, so a level the engine believes it
    // set must also have reached the line interface.
    QCOMPARE(engine.lines()->rts(), rts);
    QCOMPARE(m_server->lines.rtsLine, rts);
    QCOMPARE(engine.lines()->dtr(), dtr);
    QCOMPARE(m_server->lines.dtrLine, dtr);
}

// The empty datagram is sent bare. Had it been handled, its Ack would come before the poll's
// answers and the comparison below would fail.
void TestDatagramProtocol::emptyDatagramIsDropped()
{
    m_sender->send(QByteArray(), ServerIp);
    // The poll that follows is the first datagram the handler sees and the first one answered.
    deliver(*m_sender, poll("pc1", SenderIp));
    QCOMPARE(m_sender->take(), (Datagrams{Ack, Cable, Voltage}));
    // Only the poll's sender is listed: the empty datagram added nobody.
    QCOMPARE(m_server->engine->clients()->size(), 1);
}

// The sender is not among the administration hosts, since start() without extras leaves
// Administration/AllowedHosts unset.
void TestDatagramProtocol::addressChangeFromStrangerIsIgnored()
{
    deliver(*m_other, poll("other", OtherIp));
    m_other->take();
    const QByteArray request = "ECHO:MASTERIPCHANGE:" + padded("10.1.2.3") +
                               "MASTERSUBNETMASK:" + padded("255.255.255.0") +
                               "MASTERGATEWAY:10.1.2.254ENDECHO";
    // A burst of them: not relayed, not obeyed, every one answered, and refused in rows no more
    // often than any other refusal of one sender, once a second.
    const int burst = 40;
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < burst; ++i)
        deliver(*m_sender, request);
    // Whole seconds elapsed set the bound on refusal rows below: one at the start plus at most one
    // for each further second.
    const qint64 seconds = took.elapsed() / 1000;
    QCOMPARE(m_other->take(), Datagrams{});
    QCOMPARE(m_sender->take().count(Ack), burst);
    const QString refusal =
        QStringLiteral("Address change from %1 ignored: not an administration host").arg(SenderIp);
    // Only rows with exactly the refusal text are counted, and each must be an error.
    int rows = 0;
    for (const MonitorLog::Row &row : m_server->engine->monitor()->rows()) {
        if (row.origin == refusal) {
            QCOMPARE(row.type, MonitorLog::TypeError);
            ++rows;
        }
    }
    QVERIFY2(rows >= 1 && rows <= 1 + seconds,
             qPrintable(QStringLiteral("%1 rows in %2 s").arg(rows).arg(seconds)));
}

// Writes two shell scripts that record their arguments and names them as the network and restart
// commands. The server is then restarted with those settings so that the test can read what was
// passed.
void TestDatagramProtocol::addressChangeFromAdministrationHost()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto recorder = [&](const QString &name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // $0 is the script's own path, so each script writes its ".args" file beside itself.
        // printf puts each argument on its own line, keeping blanks within an argument.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    };
    const QString nmcli = recorder(QStringLiteral("nmcli"));
    const QString reboot = recorder(QStringLiteral("reboot"));
    // The server from init() is dropped and rebuilt with the administration settings.
    cleanup();
    start({{QStringLiteral("Administration/AllowedHosts"), SenderIp},
           {QStringLiteral("Administration/NetworkConnection"), QStringLiteral("office wired")},
           {QStringLiteral("Administration/NetworkCommand"), nmcli},
           {QStringLiteral("Administration/RestartCommand"), reboot + QStringLiteral(" now")}});
    m_server->engine->addressChanger()->setDelay(0);
    deliver(*m_other, poll("other", OtherIp));
    m_other->take();

    // The spy is made before the request goes out, so restartStarted cannot be missed.
    QSignalSpy restarted(m_server->engine->addressChanger(), &AddressChanger::restartStarted);
    const QByteArray value = "MASTERIPCHANGE:" + padded("192.168.5.20") +
                             "MASTERSUBNETMASK:" + padded("255.255.0.0") +
                             "MASTERGATEWAY:" + padded("192.168.5.1");
    deliver(*m_sender, "ECHO:" + value + "ENDECHO");
    // Obeyed, not passed on: the clients have no use for it.
    QCOMPARE(m_other->take(), Datagrams{});
    QVERIFY(restarted.wait(5000));

    auto args = [](const QString &path) {
        QFile f(path + QStringLiteral(".args"));
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // The mask arrives as a prefix length after the address, /16 for the sixteen-bit mask here.
    // The connection name from the settings stays one argument despite its blank.
    QCOMPARE(args(nmcli), (QStringList{"connection", "modify", "office wired", "ipv4.method", "manual",
                                       "ipv4.addresses", "192.168.5.20/16", "ipv4.gateway", "192.168.5.1"}));
    // The words after the restart command's path are passed as its arguments. QTRY_COMPARE polls
    // because the file may appear only after restartStarted.
    QTRY_COMPARE(args(reboot), QStringList{"now"});
}

// With a queue limit of two, the sender fills the queue on its own before the other sender
// arrives.
void TestDatagramProtocol::fullQueueRefusesPacket()
{
    cleanup();
    start({{QStringLiteral("Limits/QueueLimit"), QStringLiteral("2")}});
    for (int i = 0; i < 2; ++i)
        deliver(*m_sender, "RS232:" + Packet + "ENDRS232");
    // Another sender below its share still gets in: the flooder's newest packet makes room, and
    // the flooder is told.
    deliver(*m_other, "RS232:" + Packet + "ENDRS232");
    QCOMPARE(m_server->engine->queue()->size(), 2);
    QCOMPARE(m_server->engine->queue()->waitingFrom(OtherIp), 1);
    QCOMPARE(m_server->engine->monitor()->rows().last().type, MonitorLog::TypeError);
    const QString told = m_server->engine->monitor()->rows().last().origin;
    // The log line names the limit and the sender whose packet was dropped, and ends with the
    // sender that got in.
    QVERIFY2(told.startsWith(QStringLiteral("Transmit queue full (2): the newest packet of %1").arg(SenderIp)) &&
                 told.endsWith(OtherIp),
             qPrintable(told));
    // At its share the flooder is refused.
    deliver(*m_sender, "RS232:" + Packet + "ENDRS232");
    // The sender keeps one packet and the queue stays at its limit of two.
    QCOMPARE(m_server->engine->queue()->waitingFrom(SenderIp), 1);
    QCOMPARE(m_server->engine->queue()->size(), 2);
    // Still answered.
    QCOMPARE(m_sender->take().last(), Ack);
}

// With room for one client, the newcomer gets the Ack but not the line state and is not listed.
// The refusal is logged as an error, and the listed client hears nothing of it.
void TestDatagramProtocol::fullClientListRefusesNewcomer()
{
    cleanup();
    start({{QStringLiteral("Limits/ClientLimit"), QStringLiteral("1")}});
    deliver(*m_other, poll("other", OtherIp));
    m_other->take();
    deliver(*m_sender, poll("pc1", SenderIp));
    QCOMPARE(m_sender->take(), Datagrams{Ack});
    QCOMPARE(m_other->take(), Datagrams{});
    QCOMPARE(m_server->engine->clients()->size(), 1);
    QCOMPARE(m_server->engine->monitor()->rows().last().type, MonitorLog::TypeError);
}

// Ticks are made by calling age() directly, so the test needs no waiting.
void TestDatagramProtocol::silentClientsAreDropped()
{
    ClientList *clients = m_server->engine->clients();
    deliver(*m_sender, poll("pc1", SenderIp));
    deliver(*m_other, poll("other", OtherIp));
    QCOMPARE(clients->usersText(), QStringLiteral("2 users logged on"));

    // A client heard between every two ticks stays; one that falls silent goes at the second tick.
    clients->age();
    deliver(*m_sender, poll("pc1", SenderIp));
    clients->age();
    // The other client was last heard before the first tick, so the second tick removes it.
    QCOMPARE(clients->size(), 1);
    QCOMPARE(clients->clients().first().address, SenderIp);
    deliver(*m_sender, poll("pc1", SenderIp));
    clients->age();
    QCOMPARE(clients->size(), 1);

    // Two clients silent together go at the same tick.
    deliver(*m_sender, poll("pc1", SenderIp));
    deliver(*m_other, poll("other", OtherIp));
    QCOMPARE(clients->size(), 2);
    clients->age();
    QCOMPARE(clients->size(), 2);
    clients->age();
    QCOMPARE(clients->size(), 0);
    QCOMPARE(clients->usersText(), QStringLiteral("0 users logged on"));
}

// The sender, silent for two ticks, is removed. When it polls again under a new name it is treated
// as new: it lands at the end of the list and hears the line state again.
void TestDatagramProtocol::returningClientIsAddedAnew()
{
    ClientList *clients = m_server->engine->clients();
    deliver(*m_sender, poll("pc1", SenderIp));
    clients->age();
    deliver(*m_other, poll("other", OtherIp));
    clients->age();
    QCOMPARE(clients->size(), 1);
    m_other->take();
    deliver(*m_sender, poll("pc1-again", SenderIp));
    QCOMPARE(clients->clients().last().address, SenderIp);
    QCOMPARE(clients->clients().last().name, QStringLiteral("pc1-again"));
    // Both polls' answers are there together because take() was not called in between.
    QCOMPARE(m_sender->take(), (Datagrams{Ack, Cable, Voltage, Ack, Cable, Voltage}));
    QCOMPARE(m_other->take(), Datagrams{});
}

// The line check is driven by calling CDCTSTimer_Timer() after each change to the fake's inputs.
// Here CD going high yields VelonCableUnplugged, raising CTS and DSR together yields
// VelonVoltageLow, and CD going low again yields VelonCableOK.
void TestDatagramProtocol::lineChangesReachEveryClient()
{
    deliver(*m_sender, poll("pc1", SenderIp));
    deliver(*m_other, poll("other", OtherIp));
    m_sender->take();
    m_other->take();
    LineSupervision *lines = m_server->engine->lines();

    m_server->lines.cdLine = true;
    lines->CDCTSTimer_Timer();
    m_server->lines.ctsLine = true;
    m_server->lines.dsrLine = true;
    lines->CDCTSTimer_Timer();
    lines->CDCTSTimer_Timer(); // no change: nothing sent
    m_server->lines.cdLine = false;
    lines->CDCTSTimer_Timer();
    const Datagrams expected{"VelonCableUnplugged", "VelonVoltageLow", "VelonCableOK"};
    // Line texts are not tied to a handled datagram, so the peers wait for their count instead of
    // relying on deliver().
    QVERIFY(m_sender->waitForCount(3));
    QVERIFY(m_other->waitForCount(3));
    QCOMPARE(m_sender->take(), expected);
    QCOMPARE(m_other->take(), expected);
    QVERIFY(lines->dsr());

    // A newcomer while the voltage is missing hears both texts; the others heard them already.
    UdpPeer third(TestAddress::loopback(0, 4));
    QSignalSpy handled(m_server->engine->handler(), &DatagramHandler::handled);
    third.send(poll("third", third.address()), ServerIp);
    QVERIFY(handled.wait(3000));
    QVERIFY(third.waitForCount(3));
    QCOMPARE(third.take(), (Datagrams{Ack, "VelonCableOK", "VelonVoltageLow"}));
    QCOMPARE(m_other->take(), Datagrams{});
}

// A secondary server listens on the first of its ports and answers on the second. The client
// therefore binds the second port and sends to the first.
void TestDatagramProtocol::secondaryServerUsesItsPorts()
{
    cleanup();
    start({{QStringLiteral("ServerType/Primary"), QStringLiteral("False")}});
    QCOMPARE(m_server->engine->portsUsed(), QStringLiteral("1002, 1003"));
    QCOMPARE(m_server->engine->serverType(), QStringLiteral("Secondary"));
    UdpPeer client(TestAddress::loopback(0, 5), 1003);
    QVERIFY(client.isBound());
    client.send(poll("pc5", client.address()), ServerIp, 1002);
    QVERIFY(client.waitForCount(3));
    QCOMPARE(client.take(), (Datagrams{Ack, Cable, Voltage}));
}

// This fixture is built while init()'s server holds the address. It must fail to bind and log an
// error; its engine still exists, so the monitor can be read.
void TestDatagramProtocol::secondServerOnSameAddressCannotBind()
{
    ServerFixture second(ServerIp, BroadcastIp);
    QVERIFY(!second.outcome.bind.bound);
    QVERIFY(!second.outcome.bind.error.isEmpty());
    QCOMPARE(second.engine->monitor()->rows().last().type, MonitorLog::TypeError);
}

// Each field breaks one rule: the length, the checksum, a single packet per field, the first byte,
// or the form of the shutdown notice. The last is far longer than any packet.
void TestDatagramProtocol::badPacketFieldIsRefused_data()
{
    QTest::addColumn<QByteArray>("field");
    const QByteArray seven = Packet.left(7);
    QByteArray badChecksum = Packet;
    badChecksum[7] = char(0xE1);
    // withChecksum gives this field a correct checksum, so only its first byte differs from a
    // valid packet.
    const QByteArray otherStart = VelonPacket::withChecksum(QByteArray("\x1D\x05\x00\x00\x00\x00\xFF", 7));
    QTest::newRow("7 bytes") << seven;
    QTest::newRow("9 bytes") << Packet + '\x00';
    QTest::newRow("bad checksum") << badChecksum;
    QTest::newRow("two packets") << Packet + Packet;
    QTest::newRow("no start byte") << otherStart;
    QTest::newRow("shutdown notice with a letter") << QByteArray("C17450x");
    QTest::newRow("shutdown notice too long") << QByteArray("C1745020");
    QTest::newRow("60 KB") << QByteArray(60000, '\x1C');
}

void TestDatagramProtocol::badPacketFieldIsRefused()
{
    QFETCH(QByteArray, field);
    // With echo on, the good packet leaves the queue once written. written() then holds exactly
    // that packet, showing that nothing of the bad field reached the bus.
    m_server->bus.setEcho(true);
    deliver(*m_sender, "RS232:" + field + "ENDRS232");
    QCOMPARE(m_server->engine->queue()->size(), 0);
    const MonitorLog::Row row = m_server->engine->monitor()->rows().last();
    QCOMPARE(row.type, MonitorLog::TypeError);
    QVERIFY2(row.origin.contains(SenderIp) && row.origin.contains(QStringLiteral("not one bus packet")),
             qPrintable(row.origin));
    QCOMPARE(m_sender->take().first(), Ack);

    // A good packet after it goes out alone.
    deliver(*m_sender, "RS232:" + Packet + "ENDRS232");
    QTRY_COMPARE(m_server->bus.written(), Packet);
    QTRY_COMPARE(m_server->engine->queue()->size(), 0);
}

// Each echo copies a text the server itself sends, or nearly matches a power-save text. The
// question needs three digits, a trailing blank and nothing after it, and the objection must be in
// upper case.
void TestDatagramProtocol::forgedEchoIsDropped_data()
{
    QTest::addColumn<QByteArray>("echo");
    QTest::newRow("a bus relay") << QByteArray("RS232:0023:1C 05 00 00 00 00 FF E0 D: 13/12/2026 O:Comms:");
    QTest::newRow("an area status") << QByteArray("AREA:005 IS IN PRESET:001");
    QTest::newRow("a version reply") << QByteArray("VANTOSERVERVERSION:MAJOR:9 MINOR:0 BUILD:1");
    QTest::newRow("question with two digits") << QByteArray("BEAMTILE:CANIPOWERSAVE?17 ");
    QTest::newRow("question without its blank") << QByteArray("BEAMTILE:CANIPOWERSAVE?017");
    QTest::newRow("question with more after it") << QByteArray("BEAMTILE:CANIPOWERSAVE?017 RS232:0023");
    QTest::newRow("objection in lower case") << QByteArray("beamtile:donotpowersave017 ");
}

void TestDatagramProtocol::forgedEchoIsDropped()
{
    QFETCH(QByteArray, echo);
    deliver(*m_other, poll("other", OtherIp));
    m_other->take();
    deliver(*m_sender, "ECHO:" + echo + "ENDECHO");
    QCOMPARE(m_other->take(), Datagrams{});
    const MonitorLog::Row row = m_server->engine->monitor()->rows().last();
    QCOMPARE(row.type, MonitorLog::TypeError);
    QVERIFY2(row.origin.contains(SenderIp), qPrintable(row.origin));
}

// Three hundred packets from one sender are sent before five from another, all without deliver(),
// so the handler meets them as they arrive.
void TestDatagramProtocol::floodingSenderDoesNotStarveOthers()
{
    cleanup();
    // The rate is no limit here: only the queue's shares are tried.
    start({{QStringLiteral("Limits/SenderQueueLimit"), QStringLiteral("40")},
           {QStringLiteral("Limits/SenderRate"), QStringLiteral("100000")}});
    ServerEngine &engine = *m_server->engine;
    QList<QByteArray> mine;
    for (int i = 0; i < 5; ++i)
        mine.append(VelonPacket::logical(quint8(20 + i), 0, VelonPacket::SelectPreset, 0, 0));
    const QByteArray flood = VelonPacket::logical(9, 1, VelonPacket::SelectPreset, 0, 0);
    for (int i = 0; i < 300; ++i)
        m_sender->send("RS232:" + flood + "ENDRS232", ServerIp);
    for (const QByteArray &p : mine)
        m_other->send("RS232:" + p + "ENDRS232", ServerIp);
    // QTRY_COMPARE waits because none of these sends waited for the handler. The sender is held at
    // its limit of forty waiting packets.
    QTRY_COMPARE(engine.queue()->waitingFrom(OtherIp), 5);
    QCOMPARE(engine.queue()->waitingFrom(SenderIp), 40);
    // Taking turns, the other's packets stand among the first ones released.
    const QStringList lines = engine.queue()->lines();
    // The first twelve lines must hold all five of the other's packets; each one found is struck
    // from mine.
    for (int row = 0; row < 12; ++row) {
        if (lines.at(row).contains(OtherIp))
            mine.removeOne(*VelonPacket::bytesFromText(lines.at(row).left(23)));
    }
    QCOMPARE(mine.size(), 0);

    // With the bus echoing, all five reach it within a dozen releases.
    m_server->bus.setEcho(true);
    // Five seconds bound the releases, one packet at a time as each echo returns.
    QTRY_VERIFY_WITH_TIMEOUT(engine.queue()->waitingFrom(OtherIp) == 0, 5000);
}

void TestDatagramProtocol::senderBeyondItsRateIsDropped()
{
    cleanup();
    start({{QStringLiteral("Limits/SenderRate"), QStringLiteral("10")}});
    // The bucket holds 20: a burst of 200 polls gets about 20 answers, the rest are dropped.
    for (int i = 0; i < 200; ++i)
        m_sender->send(poll("pc1", SenderIp), ServerIp);
    // The other's poll is delivered after the burst, so its answer shows the handler has got past
    // the burst. The extra wait and drain then pick up the sender's late answers.
    deliver(*m_other, poll("other", OtherIp));
    QTest::qWait(100);
    m_sender->drain();
    const Datagrams answers = m_sender->take();
    // The upper bound leaves room for the bucket refilling at ten a second while the burst is
    // handled.
    QVERIFY2(answers.count(Ack) >= 20 && answers.count(Ack) <= 30,
             qPrintable(QString::number(answers.count(Ack))));
    // The other sender has its own allowance and is answered in full.
    QCOMPARE(m_other->take(), (Datagrams{Ack, Cable, Voltage}));
    bool reported = false;
    for (const MonitorLog::Row &row : m_server->engine->monitor()->rows())
        reported |=
            row.origin == QStringLiteral("Datagrams from %1 dropped: more than 10 a second").arg(SenderIp);
    QVERIFY(reported);
}

// No GUI application is made, but the event loop still runs the sockets, timers and signal spies.
QTEST_GUILESS_MAIN(TestDatagramProtocol)
#include "tst_datagramprotocol.moc"
