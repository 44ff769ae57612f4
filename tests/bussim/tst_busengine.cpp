/*
 * Tests the bus simulator's parts without a process or terminal. BusBuilding::fromJson reads a
 * building description or reports the first bad field with its path. ControlCommand::parse turns a
 * control line into a kind carrying bytes, a fault, an area and channel, or an error.
 * PseudoTerminal's time per character is checked for several line settings. BusTransmitter is run
 * on the event loop to show it paces writes by the time each takes on the line.
 */
#include "busbuilding.h"
#include "bustransmitter.h"
#include "controlcommand.h"
#include "pseudoterminal.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QTest>

// The simulator's building file and control-command parser, without a process or a terminal.
class TestBusEngine : public QObject
{
    Q_OBJECT

private slots:
    void buildingFile();
    void badBuildingFile_data();
    void badBuildingFile();
    void commands_data();
    void commands();
    void lineTime_data();
    void lineTime();
    void writesFollowAtTheLinesPace();
};

void TestBusEngine::buildingFile()
{
    QString error;
    // Edge values are accepted: preset 96, levels 0 and 255, device box 0 and sensor box 255.
    const auto building = BusBuilding::fromJson(R"({
        "areas": [ { "area": 3, "channels": 2, "presets": [ { "preset": 96, "levels": [0, 255] } ] } ],
        "devices": [ { "code": 16, "box": 0, "major": 1, "minor": 2 } ],
        "sensors": [ { "box": 255, "lux": 0 } ]
    })",
                                                &error);
    QVERIFY2(building, qPrintable(error));
    QCOMPARE(building->areas.keys(), QList<int>{3});
    QCOMPARE(building->areas[3].channels, 2);
    QCOMPARE(building->areas[3].initialPreset, 1); // when not given
    QCOMPARE(building->areas[3].presetLevels.value(96), (QList<int>{0, 255}));
    // Devices are keyed by code and box together.
    QCOMPARE(building->devices.value({16, 0}).minor, 2);
    // The -1 default tells a stored lux of 0 apart from a missing sensor.
    QCOMPARE(building->sensorLux.value(255, -1), 0);
}

void TestBusEngine::badBuildingFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("not JSON") << QByteArray("{ areas") << "not JSON";
    QTest::newRow("not an object") << QByteArray("[]") << "the building must be a JSON object";
    QTest::newRow("areas not a list") << QByteArray(R"({"areas": {}})") << "\"areas\" must be a list";
    QTest::newRow("area 0") << QByteArray(R"({"areas": [{"area": 0, "channels": 1}]})")
                            << "areas[0]: \"area\" must be a whole number from 1 to 255";
    QTest::newRow("channels missing") << QByteArray(R"({"areas": [{"area": 1}]})")
                                      << "areas[0]: \"channels\" must be a whole number from 1 to 256";
    QTest::newRow("area twice")
        << QByteArray(R"({"areas": [{"area": 1, "channels": 1}, {"area": 1, "channels": 1}]})")
        << "areas[1]: area 1 is listed twice";
    QTest::newRow("more levels than channels")
        << QByteArray(
               R"({"areas": [{"area": 1, "channels": 1, "presets": [{"preset": 1, "levels": [1, 2]}]}]})")
        << "areas[0].presets[0]: 2 levels for 1 channels";
    QTest::newRow("level above a byte")
        << QByteArray(
               R"({"areas": [{"area": 1, "channels": 1, "presets": [{"preset": 1, "levels": [256]}]}]})")
        << "areas[0].presets[0]: every level must be a byte 0 to 255";
    QTest::newRow("version as text")
        << QByteArray(R"({"devices": [{"code": 1, "box": 1, "major": "2", "minor": 0}]})")
        << "devices[0]: \"major\" must be a whole number from 0 to 255";
    QTest::newRow("fractional lux") << QByteArray(R"({"sensors": [{"box": 1, "lux": 2.5}]})")
                                    << "sensors[0]: \"lux\" must be a whole number from 0 to 65535";
}

void TestBusEngine::badBuildingFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString got;
    QVERIFY(!BusBuilding::fromJson(json, &got));
    // Only the start of the message is compared; it begins with the path of the bad entry, as
    // areas[1] for the second area.
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

void TestBusEngine::commands_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail"); // packet text, fault text, "area channel", or the error's start

    QTest::newRow("inject 8 bytes") << "inject 1C 01 32 00 00 00 FF B2" << int(ControlCommand::Inject)
                                    << "1C 01 32 00 00 00 FF B2";
    // Seven bytes get their checksum appended, B2 here; case and tabs do not matter, and a single
    // digit counts as a byte.
    QTest::newRow("inject 7 bytes, lower case, tabs")
        << "inject\t1c 01 32 0 00 00 ff" << int(ControlCommand::Inject) << "1C 01 32 00 00 00 FF B2";
    // An eighth byte must equal the checksum, and the error names the expected one.
    QTest::newRow("inject wrong checksum")
        << "inject 1C 01 32 00 00 00 FF 00" << int(ControlCommand::Invalid) << "wrong checksum: B2 expected";
    QTest::newRow("inject too short")
        << "inject 1C 01" << int(ControlCommand::Invalid) << "a packet is 7 bytes";
    QTest::newRow("inject not hex") << "inject 1C 0G" << int(ControlCommand::Invalid) << "usage: inject";
    // Each byte is at most two hex digits.
    QTest::newRow("inject three digits")
        << "inject 1C 012" << int(ControlCommand::Invalid) << "usage: inject";
    QTest::newRow("inject-raw any bytes") << "inject-raw 43 31" << int(ControlCommand::InjectRaw) << "43 31";
    QTest::newRow("inject-raw nothing")
        << "inject-raw" << int(ControlCommand::Invalid) << "usage: inject-raw";
    QTest::newRow("fault none") << "fault none" << int(ControlCommand::Fault) << "none";
    // split without a gap defaults to 50, and the keyword and mode match in any case.
    QTest::newRow("fault split default gap") << "fault split" << int(ControlCommand::Fault) << "split 50";
    QTest::newRow("fault split gap") << "FAULT Split 120" << int(ControlCommand::Fault) << "split 120";
    QTest::newRow("fault delay") << "fault delay 300" << int(ControlCommand::Fault) << "delay 300";
    QTest::newRow("fault delay needs ms") << "fault delay" << int(ControlCommand::Invalid) << "usage: fault";
    QTest::newRow("fault merge takes no ms")
        << "fault merge 5" << int(ControlCommand::Invalid) << "usage: fault";
    QTest::newRow("fault negative ms") << "fault delay -1" << int(ControlCommand::Invalid) << "milliseconds";
    QTest::newRow("fault unknown") << "fault fire" << int(ControlCommand::Invalid) << "usage: fault";
    // Preset and level fill area and channel, with channel 0 for preset and area and channel 0 for
    // quit; area 0 is rejected.
    QTest::newRow("preset") << "preset 255" << int(ControlCommand::Preset) << "255 0";
    QTest::newRow("preset 0") << "preset 0" << int(ControlCommand::Invalid) << "usage: preset";
    QTest::newRow("level") << "level 4 256" << int(ControlCommand::Level) << "4 256";
    QTest::newRow("level without channel") << "level 4" << int(ControlCommand::Invalid) << "usage: level";
    // Spaces around the command are ignored.
    QTest::newRow("quit") << " quit " << int(ControlCommand::Quit) << "0 0";
    QTest::newRow("empty") << "" << int(ControlCommand::Invalid) << "empty command";
    QTest::newRow("unknown") << "reboot" << int(ControlCommand::Invalid) << "unknown command \"reboot\"";
}

void TestBusEngine::commands()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    const ControlCommand command = ControlCommand::parse(line);
    QCOMPARE(int(command.kind), kind);
    switch (command.kind) {
    case ControlCommand::Invalid:
        // An error is matched by its start; valid kinds are compared by the text of what they
        // carry.
        QVERIFY2(command.error.startsWith(detail), qPrintable(command.error));
        break;
    case ControlCommand::Inject:
    case ControlCommand::InjectRaw:
        QCOMPARE(VelonPacket::trimmedText(command.bytes), detail);
        break;
    case ControlCommand::Fault:
        QCOMPARE(command.fault.text(), detail);
        break;
    default:
        QCOMPARE(QStringLiteral("%1 %2").arg(command.area).arg(command.channel), detail);
    }
}

// The test main needs only the class declared above, so the slots defined below it still run.
QTEST_GUILESS_MAIN(TestBusEngine)
void TestBusEngine::lineTime_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<bool>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<qint64>("packetNs"); // eight bytes
    // Each character carries a start bit, the data bits, any parity bit and the stop bits. 8N1 is
    // 10 bits, about 1041667 ns at 9600, so eight come to about 8333333. 8E2 is 12 bits, 1250000
    // ns each. 7N1 at 19200 is 9 bits, 468750 ns each.
    QTest::newRow("9600 8N1: 120 packets a second") << 9600 << 8 << false << 1 << qint64(8333333);
    QTest::newRow("9600 8E2") << 9600 << 8 << true << 2 << qint64(8 * 1250000);
    QTest::newRow("19200 7N1") << 19200 << 7 << false << 1 << qint64(8 * 468750);
}

void TestBusEngine::lineTime()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(bool, parity);
    QFETCH(int, stopBits);
    QFETCH(qint64, packetNs);
    // A margin under 10 ns allows for rounding of the time per character before it is multiplied
    // by 8.
    QVERIFY(qAbs(8 * PseudoTerminal::characterNs(baud, dataBits, parity, stopBits) - packetNs) < 10);
}

void TestBusEngine::writesFollowAtTheLinesPace()
{
    // A slow line (20 ms a byte) makes the pace visible: each write waits for the one before
    // to be carried, in the order sent, and a delay only holds back its own write.
    QList<QByteArray> written;
    QList<qint64> at;
    QElapsedTimer clock;
    // The first lambda records each write and its time; the second gives the line time in ns, 20
    // ms a byte.
    BusTransmitter transmitter(
        [&](const QByteArray &bytes) {
            written << bytes;
            at << clock.elapsed();
        },
        [](qsizetype bytes) { return bytes * 20 * 1000000LL; });
    clock.start();
    transmitter.send("ab");   // 40 ms on the line
    transmitter.send("c", 5); // after "ab"; its delay is over by then
    transmitter.send("d");
    // QTRY_VERIFY runs the event loop until the transmitter is idle or its default timeout passes.
    QTRY_VERIFY(transmitter.isIdle());
    QCOMPARE(written, (QList<QByteArray>{"ab", "c", "d"}));
    // "c" cannot go out before "ab" has had its 40 ms, and "d" waits a further 20 ms for "c", so
    // at least 60 ms.
    QVERIFY2(at[1] >= 40 && at[2] >= 60, qPrintable(QStringLiteral("%1 %2").arg(at[1]).arg(at[2])));
}

#include "tst_busengine.moc"
