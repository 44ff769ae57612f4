/*
 * Runs the bus simulator as a child process and tests it end to end over a serial port. init
 * starts a fresh simulator and opens Port on the pseudo-terminal it offers; tests then write
 * packets and compare what comes back against the expected echoes and answers. Control commands
 * sent through BusSimProcess set faults, inject packets or query the building. simulatorWrites
 * reads the simulator's log to see how it cut its writes. Tests that need other start arguments
 * close the port and replace m_bus themselves, and cleanup closes the port before the simulator
 * and prints its log when a test fails.
 */
#include "bussimprocess.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Packets = QList<QByteArray>;

namespace {

// Builds the question the rows call 0x63, asking for an area's current preset.
QByteArray askPreset(int area)
{
    return VelonPacket::logical(area, 0, VelonPacket::AskCurrentPreset, 0, 0);
}

// Presets are numbered from 1 here but sent one lower, so presetReport(2, 13) puts 12 in the
// packet; askLevel, levelReport and selectPreset shift channel and preset numbers the same way.
QByteArray presetReport(int area, int preset)
{
    return VelonPacket::logical(area, preset - 1, VelonPacket::CurrentPresetReport, 0, 0);
}

QByteArray askLevel(int area, int channel)
{
    return VelonPacket::logical(area, channel - 1, VelonPacket::AskChannelLevel, 0, 0);
}

QByteArray levelReport(int area, int channel, int level)
{
    return VelonPacket::logical(area, channel - 1, VelonPacket::ChannelLevelReport, level, 0);
}

QByteArray selectPreset(int area, int preset)
{
    return VelonPacket::logical(area, preset - 1, VelonPacket::SelectPreset, 0, 0);
}

// Inverts every bit of the eighth byte, so that byte differs from the original whatever its value;
// the packet must hold at least eight bytes.
QByteArray withBadChecksum(QByteArray packet)
{
    packet[7] = static_cast<char>(~packet.at(7));
    return packet;
}

// A packet that only the echo answers: no device of the default building lives in area 200.
const QByteArray Marker = askPreset(200);

// The test's end of the serial line: each read the port delivers is kept apart.
class Port
{
public:
    // The port is only named here and must be opened before use. Each readyRead appends what
    // arrived as its own entry, so reads keeps the port's cut of the stream while stream joins it
    // back.
    explicit Port(const QString &path)
    {
        m_port.setPortName(path);
        QObject::connect(&m_port, &QSerialPort::readyRead, [this] { m_reads.append(m_port.readAll()); });
    }
    bool open() { return m_port.open(QIODevice::ReadWrite); }
    void close() { m_port.close(); }
    QString error() const { return m_port.errorString(); }
    void send(const QByteArray &bytes) { m_port.write(bytes); }
    void send(const Packets &packets)
    {
        for (const QByteArray &p : packets)
            send(p);
    }
    QByteArray stream() const { return m_reads.join(); }
    const QList<QByteArray> &reads() const { return m_reads; }
    // Polls while processing events, so readyRead keeps being delivered, until at least count
    // bytes have come or timeoutMs passes, and returns false on timeout; surplus bytes that
    // arrived by then stay in stream and fail the comparison that follows.
    bool waitFor(qsizetype count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return stream().size() >= count; }, timeoutMs);
    }

private:
    QSerialPort m_port;
    QList<QByteArray> m_reads;
};

} // namespace

class TestBusSim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void devicesAnswerAfterTheEcho_data();
    void devicesAnswerAfterTheEcho();
    void packetsChangeTheBuilding_data();
    void packetsChangeTheBuilding();
    void faults_data();
    void faults();
    void noFaultAgainAfterNone();
    void injectReachesThePort_data();
    void injectReachesThePort();
    void portMayBeClosedAndOpenedAgain();
    void logsWhatItSaw();
    void buildingFromAFile();
    void badBuildingFileStopsItWithAReason();
    void endsAndRemovesItsLink_data();
    void endsAndRemovesItsLink();

private:
    // The simulator's writes to the line so far, from its log ("out" lines), as packet text.
    QStringList simulatorWrites() const
    {
        // A log line is two space-free fields (date and time, as logsWhatItSaw checks), the word
        // out, padding and the packet text; MultilineOption lets ^ and $ match at every line, and
        // static compiles the pattern once.
        static const QRegularExpression out(QStringLiteral("^\\S+ \\S+ out +(.*)$"),
                                            QRegularExpression::MultilineOption);
        QStringList found;
        for (auto it = out.globalMatch(m_bus->logText()); it.hasNext();)
            found << it.next().captured(1).trimmed();
        return found;
    }

    // Made anew by init for every test; some tests replace it with a simulator started with other
    // arguments, closing the port first.
    std::unique_ptr<BusSimProcess> m_bus;
    std::unique_ptr<Port> m_port;
};

// A failed check here fails the test function before its body runs, with the simulator's or the
// port's own error text as the message.
void TestBusSim::init()
{
    m_bus = std::make_unique<BusSimProcess>();
    QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
    m_port = std::make_unique<Port>(m_bus->devicePath());
    QVERIFY2(m_port->open(), qPrintable(m_port->error()));
}

void TestBusSim::cleanup()
{
    // The port closes before the simulator stops, and the log is printed only for a failed test
    // while m_bus still exists to give it.
    m_port.reset();
    if (m_bus && QTest::currentTestFailed())
        qWarning().noquote() << "simulator log:\n" << m_bus->logText();
    m_bus.reset();
}

void TestBusSim::devicesAnswerAfterTheEcho_data()
{
    // The default building: areas 1-8 of four channels, in preset 1 (full); preset 2 at level 128;
    // device 0x10 boxes 1 and 2 at version 2.5; light sensors 1 (300 lux) and 2 (1200 lux).
    QTest::addColumn<Packets>("sent");
    QTest::addColumn<Packets>("heard"); // every echo and answer, in order

    const QByteArray recall = VantorelModule::PresetPacket(2, 13);
    QTest::newRow("recall echoed, no answer") << Packets{recall} << Packets{recall};
    QTest::newRow("0x63 answered with 0x62")
        << Packets{askPreset(2)} << Packets{askPreset(2), presetReport(2, 1)};
    QTest::newRow("0x62 reports the recalled preset")
        << Packets{recall, askPreset(2)} << Packets{recall, askPreset(2), presetReport(2, 13)};
    QTest::newRow("0x65 selects by number")
        << Packets{selectPreset(3, 41), askPreset(3)}
        << Packets{selectPreset(3, 41), askPreset(3), presetReport(3, 41)};
    QTest::newRow("area 0 recalls every area")
        << Packets{VantorelModule::PresetPacket(0, 2), askPreset(8)}
        << Packets{VantorelModule::PresetPacket(0, 2), askPreset(8), presetReport(8, 2)};
    QTest::newRow("0x61 answered with the recalled preset's level")
        << Packets{VantorelModule::PresetPacket(4, 2), askLevel(4, 3)}
        << Packets{VantorelModule::PresetPacket(4, 2), askLevel(4, 3), levelReport(4, 3, 128)};
    QTest::newRow("0x61 answered with a level set by 0x71")
        << Packets{VantorelModule::ChannelLevelPacket(4, 2, 77), askLevel(4, 2)}
        << Packets{VantorelModule::ChannelLevelPacket(4, 2, 77), askLevel(4, 2), levelReport(4, 2, 77)};
    QTest::newRow("no channel 5, no answer") << Packets{askLevel(4, 5)} << Packets{askLevel(4, 5)};
    QTest::newRow("no area 200, no answer") << Packets{askPreset(200)} << Packets{askPreset(200)};
    // Device code 0x10, box 1; the answer carries version 2.5 as the bytes 2 and 5, with 0x00
    // where the question had 0x80.
    QTest::newRow("version request answered") << Packets{VelonPacket::physical(0x10, 1, 0x80, 0, 0, 0)}
                                              << Packets{VelonPacket::physical(0x10, 1, 0x80, 0, 0, 0),
                                                         VelonPacket::physical(0x10, 1, 0x00, 2, 5, 0)};
    QTest::newRow("unknown box, no version") << Packets{VelonPacket::physical(0x10, 9, 0x80, 0, 0, 0)}
                                             << Packets{VelonPacket::physical(0x10, 9, 0x80, 0, 0, 0)};
    // Sensor 2's 1200 lux comes back as two bytes, 0x04 then 0xB0, since 0x04B0 is 1200.
    QTest::newRow("light level answered") << Packets{VelonPacket::physical(0xA5, 2, 0x09, 0, 0, 0xFF)}
                                          << Packets{VelonPacket::physical(0xA5, 2, 0x09, 0, 0, 0xFF),
                                                     VelonPacket::physical(0xA5, 2, 0x0A, 0, 0x04, 0xB0)};
    // The bytes are echoed as read even with a bad checksum, but no answer follows.
    QTest::newRow("corrupt question echoed, not answered")
        << Packets{withBadChecksum(askPreset(2))} << Packets{withBadChecksum(askPreset(2))};
    QTest::newRow("shutdown notice echoed") << Packets{"C123456"} << Packets{"C123456"};
    QTest::newRow("start message 0x41 echoed") << Packets{"\x41"} << Packets{"\x41"};
}

void TestBusSim::devicesAnswerAfterTheEcho()
{
    QFETCH(Packets, sent);
    QFETCH(Packets, heard);
    // The marker's echo comes last: anything unexpected would show before it.
    m_port->send(sent + Packets{Marker});
    // Every echo and answer plus the marker's echo; waiting for that size and then comparing the
    // text catches a missing, extra or reordered byte.
    const QByteArray expected = heard.join() + Marker;
    QVERIFY(m_port->waitFor(expected.size()));
    // Compared as the hex text trimmedText gives, so a failure prints readable bytes.
    QCOMPARE(VelonPacket::trimmedText(m_port->stream()), VelonPacket::trimmedText(expected));
}

void TestBusSim::packetsChangeTheBuilding_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");

    // Each row sends one packet and then reads the building back through a control command whose
    // reply is OK and the value.
    QTest::newRow("recall") << VantorelModule::PresetPacket(2, 13) << "preset 2"
                            << "OK 13";
    // Area 0 reaches every area, so area 7 reports preset 96.
    QTest::newRow("recall to area 0") << VantorelModule::PresetPacket(0, 96) << "preset 7"
                                      << "OK 96";
    QTest::newRow("0x65") << selectPreset(5, 200) << "preset 5"
                          << "OK 200";
    QTest::newRow("recall sets the stored levels") << VantorelModule::PresetPacket(1, 4) << "level 1 4"
                                                   << "OK 255";
    QTest::newRow("0x72 sets a level")
        << VelonPacket::logical(1, 3, VelonPacket::SetChannelFade, 60, 1) << "level 1 4"
        << "OK 60";
    QTest::newRow("level 0 in a command is full")
        << VantorelModule::ChannelLevelPacket(1, 1, 0) << "level 1 1"
        << "OK 1";
    // A bad checksum leaves area 2 at its starting preset 1.
    QTest::newRow("corrupt recall changes nothing")
        << withBadChecksum(VantorelModule::PresetPacket(2, 13)) << "preset 2"
        << "OK 1";
}

void TestBusSim::packetsChangeTheBuilding()
{
    QFETCH(QByteArray, packet);
    QFETCH(QString, query);
    QFETCH(QString, answer);
    // The marker's echo follows the packet's own, so once both have arrived the simulator has got
    // past the packet before the query is sent.
    m_port->send(Packets{packet, Marker});
    QVERIFY(m_port->waitFor(packet.size() + Marker.size()));
    QCOMPARE(m_bus->command(query), answer);
}

void TestBusSim::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Packets>("sent");
    // The simulator's writes to the line, each as one piece. How the port then cuts the stream
    // into reads depends on how soon the reader gets the processor, so the test checks the writes.
    QTest::addColumn<Packets>("writes");
    // The least time from the first send to the last awaited byte; 0 where the fault adds no wait.
    QTest::addColumn<int>("atLeastMs");

    const QByteArray ask = askPreset(2);
    const QByteArray report = presetReport(2, 1);
    const QByteArray recall = VantorelModule::PresetPacket(2, 3);
    QTest::newRow("noecho: only the answer") << "fault noecho" << Packets{ask} << Packets{report} << 0;
    QTest::newRow("badchecksum: echo corrupt, answer sound")
        << "fault badchecksum" << Packets{ask} << Packets{withBadChecksum(ask), report} << 0;
    // The 8-byte echo is cut after its fourth byte, and the whole exchange must take at least 300
    // ms.
    QTest::newRow("split: echo in two writes")
        << "fault split 300" << Packets{ask} << Packets{ask.left(4), ask.mid(4), report} << 300;
    QTest::newRow("merge: echo with the answer")
        << "fault merge" << Packets{ask} << Packets{ask + report} << 0;
    // The recall's echo is held and written together with the question's echo; the answer then
    // reports preset 3, which the recall set.
    QTest::newRow("merge: echo with the next packet's echo")
        << "fault merge" << Packets{recall, ask} << Packets{recall + ask, presetReport(2, 3)} << 0;
    QTest::newRow("delay: echo late") << "fault delay 300" << Packets{ask} << Packets{ask, report} << 300;
}

void TestBusSim::faults()
{
    QFETCH(QString, fault);
    QFETCH(Packets, sent);
    QFETCH(Packets, writes);
    QFETCH(int, atLeastMs);

    // The OK reply shows the fault is in force before any packet is sent.
    QVERIFY(m_bus->command(fault).startsWith(QLatin1String("OK fault")));
    // Started before sending, so split and delay must show at least atLeastMs of elapsed time.
    QElapsedTimer clock;
    clock.start();
    m_port->send(sent);
    const QByteArray heard = writes.join();
    QVERIFY(m_port->waitFor(heard.size()));
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
    // The joined bytes must match however the port cut them into reads.
    QCOMPARE(VelonPacket::trimmedText(m_port->stream()), VelonPacket::trimmedText(heard));
    QStringList expected;
    // One expected log entry per write, to compare with the simulator's out lines piece by piece.
    for (const QByteArray &write : std::as_const(writes))
        expected << VelonPacket::trimmedText(write);
    // The simulator logs a write just after it is made.
    QTRY_COMPARE(simulatorWrites(), expected);
}

void TestBusSim::noFaultAgainAfterNone()
{
    // noecho is set first so the check below shows that none really clears it: the marker comes
    // back exactly, and nothing else, since no device answers area 200.
    QCOMPARE(m_bus->command(QStringLiteral("fault noecho")), QStringLiteral("OK fault noecho"));
    QCOMPARE(m_bus->command(QStringLiteral("fault none")), QStringLiteral("OK fault none"));
    m_port->send(Marker);
    QVERIFY(m_port->waitFor(Marker.size()));
    QCOMPARE(m_port->stream(), Marker);
}

void TestBusSim::injectReachesThePort_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("heard");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");

    // inject puts a packet on the line as if another device sent it: the port hears it, and the
    // query afterward shows the simulator acted on it.
    QTest::newRow("wall panel recall")
        << "inject " + VelonPacket::trimmedText(VantorelModule::PresetPacket(3, 5))
        << VantorelModule::PresetPacket(3, 5) << "preset 3"
        << "OK 5";
    // Seven bytes are completed with a checksum, giving the same eight bytes as PresetPacket(3,
    // 1).
    QTest::newRow("checksum added to seven bytes")
        << "inject 1c 03 32 00 00 00 ff" << VantorelModule::PresetPacket(3, 1) << "preset 3"
        << "OK 1";
    // An injected question gets its answer on the line, so the port hears both.
    QTest::newRow("a question is answered") << "inject " + VelonPacket::trimmedText(askPreset(2))
                                            << askPreset(2) + presetReport(2, 1) << "preset 2"
                                            << "OK 1";
    // inject-raw sends the bytes as given, here C12, and leaves area 1 at preset 1.
    QTest::newRow("raw bytes unchecked") << "inject-raw 43 31 32" << QByteArray("C12") << "preset 1"
                                         << "OK 1";
}

void TestBusSim::injectReachesThePort()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, heard);
    QFETCH(QString, query);
    QFETCH(QString, answer);

    QVERIFY(m_bus->command(command).startsWith(QLatin1String("OK injected")));
    // The marker bounds the stream: once its echo has arrived, everything injected before it has
    // too.
    m_port->send(Marker);
    QVERIFY(m_port->waitFor(heard.size() + Marker.size()));
    QCOMPARE(VelonPacket::trimmedText(m_port->stream()), VelonPacket::trimmedText(heard + Marker));
    QCOMPARE(m_bus->command(query), answer);
}

void TestBusSim::portMayBeClosedAndOpenedAgain()
{
    // Destroying Port closes the serial port, so the injected recall finds no reader; inject still
    // succeeds and the log records it as lost.
    m_port.reset();
    QVERIFY(m_bus->inject(VantorelModule::PresetPacket(6, 2))); // no one listening: lost, but heard
    QTRY_VERIFY(m_bus->logText().contains(QLatin1String("lost")));

    // On reopening, the echo and the answer, 16 bytes, must be all that arrives, so the lost
    // packet is not delivered late; the report of preset 2 shows the recall still took effect.
    m_port = std::make_unique<Port>(m_bus->devicePath());
    QVERIFY2(m_port->open(), qPrintable(m_port->error()));
    m_port->send(askPreset(6));
    QVERIFY(m_port->waitFor(16));
    QCOMPARE(VelonPacket::trimmedText(m_port->stream()),
             VelonPacket::trimmedText(askPreset(6) + presetReport(6, 2)));
}

void TestBusSim::logsWhatItSaw()
{
    const QByteArray ask = askPreset(2);
    m_port->send(ask);
    QVERIFY(m_port->waitFor(16));
    // The answer's out line is awaited first, since it is written after the echo; once it shows,
    // the lines checked below are in the log too.
    QTRY_VERIFY(
        m_bus->logText().contains(QStringLiteral("out    ") + VelonPacket::trimmedText(presetReport(2, 1))));
    const QString log = m_bus->logText();
    // in and out are padded to the same width, so the packet text starts in the same column on
    // every line.
    QVERIFY(log.contains(QStringLiteral("in     ") + VelonPacket::trimmedText(ask)));
    QVERIFY(log.contains(QStringLiteral("out    ") + VelonPacket::trimmedText(ask)));
    QVERIFY(log.contains(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} in "),
                           QRegularExpression::MultilineOption)));
}

void TestBusSim::buildingFromAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("building.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One area 20 with two channels in preset 5, whose levels are 10 and 20; a device with code 51
    // in box 4 at version 7.1; a sensor in box 9 at 65535 lux, the largest two-byte value.
    file.write(R"({
        "areas": [ { "area": 20, "channels": 2, "preset": 5,
                     "presets": [ { "preset": 5, "levels": [10, 20] } ] } ],
        "devices": [ { "code": 51, "box": 4, "major": 7, "minor": 1 } ],
        "sensors": [ { "box": 9, "lux": 65535 } ]
    })");
    file.close();

    m_port.reset();
    m_bus = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--config"), path});
    QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
    QCOMPARE(m_bus->command(QStringLiteral("preset 20")), QStringLiteral("OK 5"));
    QCOMPARE(m_bus->command(QStringLiteral("level 20 2")), QStringLiteral("OK 20"));
    // The default building's area 1 is gone, so the file replaces the default building rather than
    // adding to it.
    QCOMPARE(m_bus->command(QStringLiteral("preset 1")), QStringLiteral("ERR no area 1 in this building"));

    m_port = std::make_unique<Port>(m_bus->devicePath());
    QVERIFY(m_port->open());
    const QByteArray version = VelonPacket::physical(51, 4, 0x80, 0, 0, 0);
    const QByteArray light = VelonPacket::physical(0xA5, 9, 0x09, 0, 0, 0xFF);
    m_port->send(Packets{version, light});
    // 65535 lux comes back as 0xFF 0xFF.
    const QByteArray expected = version + VelonPacket::physical(51, 4, 0x00, 7, 1, 0) + light +
                                VelonPacket::physical(0xA5, 9, 0x0A, 0, 0xFF, 0xFF);
    QVERIFY(m_port->waitFor(expected.size()));
    QCOMPARE(VelonPacket::trimmedText(m_port->stream()), VelonPacket::trimmedText(expected));
}

void TestBusSim::badBuildingFileStopsItWithAReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("building.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Area 300 is outside 1 to 255, so the simulator must refuse to start.
    file.write(R"({ "areas": [ { "area": 300, "channels": 2 } ] })");
    file.close();

    m_port.reset();
    m_bus = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--config"), path});
    QVERIFY(!m_bus->isRunning());
    QVERIFY2(
        m_bus->errorText().contains(QLatin1String("areas[0]: \"area\" must be a whole number from 1 to 255")),
        qPrintable(m_bus->errorText()));
    // stop returns the process's exit status, here 2 for the rejected file.
    QCOMPARE(m_bus->stop(), 2);
}

void TestBusSim::endsAndRemovesItsLink_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("quit") << "quit";
    QTest::newRow("end of input") << "eof";
    QTest::newRow("SIGTERM") << "sigterm";
}

void TestBusSim::endsAndRemovesItsLink()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("velonbus"));
    // A dangling link at the path stands for one left behind by an earlier run; the simulator must
    // replace it.
    QVERIFY(
        QFile::link(QStringLiteral("/nonexistent-left-by-an-earlier-run"), link)); // a stale link is replaced

    m_port.reset();
    m_bus = std::make_unique<BusSimProcess>(QStringList{QStringLiteral("--link"), link});
    QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_bus->devicePath());

    // Starts at -1 so that only a real exit status of 0 passes; each way of ending must also
    // remove the link.
    int status = -1;
    if (how == QLatin1String("quit")) {
        QCOMPARE(m_bus->command(QStringLiteral("quit")), QStringLiteral("OK bye"));
        status = m_bus->endInput();
    } else if (how == QLatin1String("eof")) {
        status = m_bus->endInput();
    } else {
        status = m_bus->terminate();
    }
    QCOMPARE(status, 0);
    // isSymLink is true even for a dangling link, so false here means the link itself was removed.
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Without a GUI, but with the event loop that the serial port's signals and QTest's waits need.
QTEST_GUILESS_MAIN(TestBusSim)
#include "tst_bussim.moc"
