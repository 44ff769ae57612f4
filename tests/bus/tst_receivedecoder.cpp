/*
 * Checks the receive decoder against the names of a fixture site. Each kind of packet is fed in as
 * one inbox line. The test then compares the monitor line it yields, the area preset and channel
 * level it leaves in the bus state, the order in which signals and the monitor line reach the
 * client, and the rows written to the sensor log. A Decoder fixture owns the state, the name and
 * sensor tables and the log writer. It routes monitor lines, the session tag and the logging
 * switch through lambdas that the decoder reads at each decode.
 */
#include "busstate.h"
#include "datetext.h"
#include "inboxline.h"
#include "namedsite.h"
#include "nametables.h"
#include "receivedecoder.h"
#include "sensorlogwriter.h"
#include "sensortable.h"
#include "sqlitedatabase.h"
#include "velonpacket.h"

#include <QDir>
#include <QSqlQuery>
#include <QTest>

namespace {
// A fixed time for every inbox line, so comments() can compare the monitor line's stamp with
// DateText's rendering of the same moment.
const QDateTime Heard(QDate(2026, 12, 13), QTime(14, 5, 9));

// Each int is narrowed to quint8, so only 0 to 255 keep their value; that is why the rows pass
// 0xFF and 255 rather than 256.
QByteArray logical(int area, int d1, int opcode, int d2 = 0, int d3 = 0)
{
    return VelonPacket::logical(quint8(area), quint8(d1), quint8(opcode), quint8(d2), quint8(d3));
}

QByteArray device(int code, int box, int opcode, int b5 = 0, int b6 = 0, int b7 = 0)
{
    return VelonPacket::physical(quint8(code), quint8(box), quint8(opcode), quint8(b5), quint8(b6),
                                 quint8(b7));
}

// Adds one to the byte at index 7 so the packet fails its checksum; the rows using it expect no
// comment and no change of state. The char addition wraps, so 0xFF becomes 0x00 and still differs.
QByteArray badChecksum(QByteArray packet)
{
    packet[7] = char(packet.at(7) + 1);
    return packet;
}

// The padding the decoder puts round a known name: framed("Foyer", 3) gives three spaces,
// Foyer(3), then three spaces.
QString framed(const QString &name, int number)
{
    return QStringLiteral("   ") + name + QStringLiteral("(") + QString::number(number) +
           QStringLiteral(")   ");
}

// Wraps the packet's text as one inbox line from the comms origin, which comments() expects back
// as the origin "Comms".
QString lineOf(const QByteArray &bytes)
{
    return InboxLine::make(VelonPacket::text(bytes), Heard, InboxLine::OriginComms);
}
} // namespace

// The receive decoder: the comment of every kind of packet with the names of a fixture site,
// the state it records, the order of what it tells the client, and the sensor log.
class TestReceiveDecoder : public QObject
{
    Q_OBJECT

    struct Decoder
    {
        BusState state;
        NameTables names;
        SensorTable sensors;
        SensorLogWriter sensorLog;
        // Declared after the four members it is built from, so they are constructed first and are
        // still alive while it is.
        ReceiveDecoder decoder{state, names, sensors, sensorLog};
        // Every monitor line the decoder emits, in order, collected by the sink set in the
        // constructor.
        QList<MonitorLine> lines;
        // Read through a lambda at each decode, so a test can change it after construction, as
        // ownShutdownNoticeIsTheWholeTag does; it stays empty otherwise.
        QString sessionTag;
        // Also read at each decode; sensorReadingsAreRecordedAndLogged turns it on between
        // readings.
        bool sensorLogging = false;

        Decoder()
        {
            // Filled before any decode so comments can show area, preset and channel names.
            names.GetAreaPresetNames();
            decoder.setMonitorSink([this](const MonitorLine &line) { lines << line; });
            decoder.setSessionTag([this] { return sessionTag; });
            decoder.setSensorLogging([this] { return sensorLogging; });
        }
        void decode(const QByteArray &bytes) { decoder.decode(lineOf(bytes)); }
    };

    // Created once for all tests; initTestCase fails with its error text if it is not ready.
    std::unique_ptr<NamedSite> m_site;

private slots:
    void initTestCase()
    {
        // Fixes the locale so dates render the same on every machine.
        DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        m_site = std::make_unique<NamedSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanupTestCase() { m_site.reset(); }

    void comments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QList<int>>("numbers"); // area, preset, channel and level percent as logged
        QTest::addColumn<QList<int>>("preset");  // an area and its AreaPreset afterwards
        QTest::addColumn<QList<int>>("level");   // an area, a channel and its ChannelLevel afterwards

        // none expects area 3 left at preset 0, and noLevel expects area 3 channel 1 at NoLevel;
        // together they mark packets that touch neither.
        const QList<int> none{3, 0};
        const QList<int> noLevel{3, 1, BusState::NoLevel};
        QTest::newRow("recall with names")
            << logical(3, 50, 0x01) << "Set area " + framed("Foyer", 3) + " to preset " + framed("Bright", 2)
            << QList<int>{3, 2, 0, 100} << QList<int>{3, 2} << noLevel;
        QTest::newRow("recall preset 13 unnamed")
            << logical(5, 50, 0x0A, 0, 1) << "Set area " + framed(" Hall ", 5) + " to preset 13"
            << QList<int>{5, 13, 0, 100} << QList<int>{5, 13} << noLevel;
        QTest::newRow("names holding %1 and %2 are shown as stored")
            << logical(21, 50, 0x01) << "Set area    Stage %1 left(21)    to preset    Cue %2 of %1(2)   "
            << QList<int>{21, 2, 0, 100} << QList<int>{21, 2} << noLevel;
        QTest::newRow("recall preset 96") << logical(7, 50, 0x0D, 0, 11) << "Set area 7 to preset 96"
                                          << QList<int>{7, 96, 0, 100} << QList<int>{7, 96} << noLevel;
        // A recall for area 0 leaves no comment; its state is read back from area 255 at preset 1,
        // while comments() checks that area 0 itself stays 0.
        QTest::newRow("recall in all areas")
            << logical(0, 50, 0x00) << "" << QList<int>{0, 1, 0, 100} << QList<int>{255, 1} << noLevel;
        // The reported preset is d1 plus one: d1 1 gives preset 2, and in the next row d1 0x62,
        // above 96, is counted as preset 1.
        QTest::newRow("preset report")
            << logical(3, 1, 0x62) << "area " + framed("Foyer", 3) + " is in preset " + framed("Bright", 2)
            << QList<int>{3, 2, 0, 100} << QList<int>{3, 2} << noLevel;
        QTest::newRow("preset report above 96 counts as 1")
            << logical(3, 0x62, 0x62) << "area " + framed("Foyer", 3) + " is in preset 1"
            << QList<int>{3, 1, 0, 100} << QList<int>{3, 1} << noLevel;
        QTest::newRow("preset question")
            << logical(3, 0, 0x63) << "what preset is area " + framed("Foyer", 3) + " in?"
            << QList<int>{3, 0, 0, 100} << none << noLevel;
        QTest::newRow("level question")
            << logical(3, 0, 0x61)
            << "What level is Area " + framed("Foyer", 3) + " channel " + framed("Downlights", 1) + "?"
            << QList<int>{3, 0, 0, 100} << none << noLevel;
        // The rows turn the level byte round into a percent, 255 logged as 0% and 128 as 50%,
        // while ChannelLevel keeps the raw byte, here 0.
        QTest::newRow("level report, not set by the preset")
            << logical(5, 0, 0x60, 0) << "Area " + framed(" Hall ", 5) + " Channel 1 is at 100%"
            << QList<int>{5, 0, 1, 100} << QList<int>{5, 0} << QList<int>{5, 1, 0};
        // Channel numbers are d1 plus one, 0 giving channel 1 and 3 giving channel 4, while d1
        // 0xFF names all channels as 256.
        QTest::newRow("set channel off")
            << logical(3, 0, 0x71, 255)
            << "Set Area " + framed("Foyer", 3) + " Channel " + framed("Downlights", 1) + " to 0%"
            << QList<int>{3, 0, 1, 0} << none << QList<int>{3, 1, 255};
        QTest::newRow("set all channels with a fade")
            << logical(3, 0xFF, 0x72, 128, 1)
            << "Set Area " + framed("Foyer", 3) + " Channel " + framed("All Channels", 256) + " to 50%"
            << QList<int>{3, 0, 256, 50} << none << QList<int>{3, 256, 128};
        QTest::newRow("set channel, other opcode")
            << logical(9, 3, 0x73, 1) << "Set Area 9 Channel 4 to 100%" << QList<int>{9, 0, 4, 100}
            << QList<int>{9, 0} << QList<int>{9, 4, 1};
        // A select carries its preset as d1 plus one: 12 gives 13, 4 gives 5 and 255 gives 256.
        QTest::newRow("select a preset")
            << logical(3, 12, 0x65) << "Set area " + framed("Foyer", 3) + " to preset " + framed("Dim", 13)
            << QList<int>{3, 13, 0, 100} << QList<int>{3, 13} << noLevel;
        // Selecting in area 0 also leaves no comment; its state change is read back from area 200.
        QTest::newRow("select in all areas")
            << logical(0, 4, 0x65) << "" << QList<int>{0, 5, 0, 100} << QList<int>{200, 5} << noLevel;
        QTest::newRow("select preset 256")
            << logical(3, 255, 0x65) << "Set area " + framed("Foyer", 3) + " to preset "
            << QList<int>{3, 256, 0, 100} << QList<int>{3, 256} << noLevel;
        // Saving is logged with its preset name but leaves the state alone, so the logged preset
        // stays 0 and none is expected.
        QTest::newRow("save preset is only logged")
            << logical(3, 1, 0x09)
            << "Save the levels of area " + framed("Foyer", 3) + " as preset " + framed("Bright", 2)
            << QList<int>{3, 0, 0, 100} << none << noLevel;
        QTest::newRow("save preset of area 0")
            << logical(0, 95, 0x09) << "Save the levels of area " + framed("Everywhere", 0) + " as preset 96"
            << QList<int>{0, 0, 0, 100} << none << noLevel;
        QTest::newRow("level question for area 0")
            << logical(0, 0, 0x61) << "" << QList<int>{0, 0, 0, 100} << QList<int>{0, 0} << noLevel;
        QTest::newRow("wrong checksum")
            << badChecksum(logical(3, 50, 0x01)) << "" << QList<int>{3, 0, 0, 100} << none << noLevel;
        // Two packets in one line are not split: still one monitor line, with no comment and no
        // state change.
        QTest::newRow("two packets in one line") << logical(3, 50, 0x01) + logical(3, 50, 0x01) << ""
                                                 << QList<int>{3, 0, 0, 100} << none << noLevel;
        // A lone byte that is not a packet is still logged, with area 0, under the start comment.
        QTest::newRow("start message")
            << QByteArray("\x41") << "Arclen Started!" << QList<int>{0, 0, 0, 100} << none << noLevel;
        // The fixture's session tag is empty here, so this notice counts as another client's; the
        // logged area is 0x31.
        QTest::newRow("another client's shutdown") << QByteArray("C143005") << "Another Vantorel ended.."
                                                   << QList<int>{0x31, 0, 0, 100} << none << noLevel;
        QTest::newRow("version request") << device(0x10, 3, 0x80) << "Box 3 version request"
                                         << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        // Version parts are shown in hex, so 10 and 11 appear as A and B, as box 26 appears as 1A
        // in the current rows.
        QTest::newRow("version reply") << device(0x10, 3, 0x00, 2, 5) << "Box 3 ver 2.5"
                                       << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("version reply in hex") << device(0x10, 26, 0x00, 10, 11) << "Box 26 ver A.B"
                                              << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        // The status is twelve breaker flags built from b5, b6 and b7, breaker 1 first; the next
        // row shows breakers 2 and 12 on and breaker 3, half on, shown as 0.
        QTest::newRow("breaker 1 on")
            << device(0x10, 3, 0x41, 0, 0, 3) << "Status of Box 3  100000000000 where 1= 'MCB on'"
            << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("breakers 12 and 2 on, 3 half")
            << device(0x10, 3, 0x41, 0xC0, 0x00, 0x1C) << "Status of Box 3  010000000001 where 1= 'MCB on'"
            << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("total current request") << device(0x10, 26, 0xA2) << "Request Total Current of box 1A"
                                               << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("channel current request")
            << device(0x10, 26, 0xA2, 5) << "Request Current of Channel 5 on box 1A"
            << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("total current report") << device(0x10, 26, 0xA3) << "Total Current of box 1A is "
                                              << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("channel current report")
            << device(0x10, 26, 0xA3, 5, 1, 2) << "Current of Channel 5 on box 1A is "
            << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        QTest::newRow("device message, wrong checksum")
            << badChecksum(device(0x10, 3, 0x80)) << "" << QList<int>{0x10, 0, 0, 100} << none << noLevel;
        // Sensor packets leave the comment empty; their readings are checked in the later tests.
        QTest::newRow("sensor reading has no comment")
            << device(0xA5, 7, 0x0A, 0, 1, 0x2C) << "" << QList<int>{0xA5, 0, 0, 100} << none << noLevel;
        QTest::newRow("sensor request")
            << device(0xA5, 1, 0x09, 0, 0, 0xFF) << "" << QList<int>{0xA5, 0, 0, 100} << none << noLevel;
    }

    void comments()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, comment);
        QFETCH(QList<int>, numbers);
        QFETCH(QList<int>, preset);
        QFETCH(QList<int>, level);
        // A fresh Decoder per row, so no state or lines carry over.
        Decoder d;
        d.decode(bytes);
        // Every row, even a bad checksum or a non-packet, yields exactly one monitor line.
        QCOMPARE(d.lines.size(), 1);
        const MonitorLine &line = d.lines.first();
        QCOMPARE(line.origin, QStringLiteral("Comms"));
        QCOMPARE(line.hexstring, VelonPacket::trimmedText(bytes));
        QCOMPARE(line.timeDateStamp, DateText::dateTime(Heard));
        QCOMPARE(line.comments, comment);
        // The logged area, preset, channel and percent are text fields, compared with the row's
        // numbers turned to text.
        const QStringList logged{line.area, line.preset, line.channel, line.channelLevel};
        QCOMPARE(logged, (QStringList{QString::number(numbers[0]), QString::number(numbers[1]),
                                      QString::number(numbers[2]), QString::number(numbers[3])}));
        QCOMPARE(d.state.AreaPreset(preset[0]), preset[1]);
        QCOMPARE(d.state.ChannelLevel(level[0], level[1]), level[2]);
        QCOMPARE(d.state.AreaPreset(0), 0); // never written by a recall for all areas
    }

    void ownShutdownNoticeIsTheWholeTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("comment");
        // The own-shutdown comment needs the tag to equal the whole notice; a tag sharing only its
        // first letter, or an empty one, gives the other-client comment.
        QTest::newRow("this client's notice") << "C143005" << ReceiveDecoder::OwnShutdown;
        QTest::newRow("another client, same first letter") << "C143006" << ReceiveDecoder::OtherShutdown;
        QTest::newRow("not closing") << "" << ReceiveDecoder::OtherShutdown;
    }

    void ownShutdownNoticeIsTheWholeTag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, comment);
        Decoder d;
        d.sessionTag = tag;
        d.decode(QByteArray("C143005"));
        QCOMPARE(d.lines.last().comments, comment);
    }

    void tellsTheClientInOrder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("heard");
        // Each list is the order signals and the monitor sink fire: the state signal first, the
        // device signal for physical packets, the button check, the monitor line, the trigger
        // check only for a recall, and the custom check last.
        QTest::newRow("recall") << logical(3, 50, 0x01)
                                << QStringList{"preset 3 2", "buttons 3 2", "monitor", "trigger 3 2",
                                               "custom"};
        QTest::newRow("answer to a question starts no macro")
            << logical(3, 1, 0x62) << QStringList{"preset 3 2", "buttons 3 2", "monitor", "custom"};
        // Heard as area 3, channel 2, level 9 and opcode 96, the decimal of 0x60; the button check
        // gets preset 0.
        QTest::newRow("level report")
            << logical(3, 1, 0x60, 9) << QStringList{"level 3 2 9 96", "buttons 3 0", "monitor", "custom"};
        QTest::newRow("version reply")
            << device(0x10, 3, 0x00, 2, 5)
            << QStringList{"version 16 3 2 5", "device", "buttons 16 0", "monitor", "custom"};
        // The lux is b6 times 256 plus b7: 1 and 0x2C give 256 plus 44, that is 300. 165 is the
        // 0xA5 code.
        QTest::newRow("sensor reading")
            << device(0xA5, 7, 0x0A, 0, 1, 0x2C)
            << QStringList{"lux 7 300", "device", "buttons 165 0", "monitor", "custom"};
        // Box 0 sends no lux signal, though every other signal still follows.
        QTest::newRow("sensor box 0 is no sensor")
            << device(0xA5, 0, 0x0A, 0, 1, 0x2C)
            << QStringList{"device", "buttons 165 0", "monitor", "custom"};
        // A non-packet reaches only the button check with 0 0, the monitor and the custom check.
        QTest::newRow("not a packet")
            << QByteArray("\x41") << QStringList{"buttons 0 0", "monitor", "custom"};
    }

    void tellsTheClientInOrder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, heard);
        Decoder d;
        QStringList got;
        ReceiveDecoder *r = &d.decoder;
        connect(r, &ReceiveDecoder::presetHeard, this,
                [&](int a, int p) { got << QStringLiteral("preset %1 %2").arg(a).arg(p); });
        connect(r, &ReceiveDecoder::buttonStateCheck, this,
                [&](int a, int p, const QString &) { got << QStringLiteral("buttons %1 %2").arg(a).arg(p); });
        connect(r, &ReceiveDecoder::areaPresetTriggerCheck, this,
                [&](int a, int p) { got << QStringLiteral("trigger %1 %2").arg(a).arg(p); });
        connect(r, &ReceiveDecoder::customCodeCheck, this, [&](const QString &h) {
            QCOMPARE(h, VelonPacket::trimmedText(bytes));
            got << QStringLiteral("custom");
        });
        connect(r, &ReceiveDecoder::channelLevelHeard, this, [&](int a, int c, int l, int op) {
            got << QStringLiteral("level %1 %2 %3 %4").arg(a).arg(c).arg(l).arg(op);
        });
        connect(r, &ReceiveDecoder::versionReplyHeard, this, [&](int dev, int box, int major, int minor) {
            got << QStringLiteral("version %1 %2 %3 %4").arg(dev).arg(box).arg(major).arg(minor);
        });
        connect(r, &ReceiveDecoder::sensorLuxHeard, this,
                [&](int box, int lux) { got << QStringLiteral("lux %1 %2").arg(box).arg(lux); });
        connect(r, &ReceiveDecoder::physicalPacketHeard, this,
                [&](const QString &) { got << QStringLiteral("device"); });
        // Replaces the fixture's own sink so the monitor line lands in the same list as the
        // signals, showing its place among them.
        d.decoder.setMonitorSink([&](const MonitorLine &) { got << QStringLiteral("monitor"); });
        d.decode(bytes);
        QCOMPARE(got, heard);
    }

    void sensorReadingsAreRecordedAndLogged()
    {
        TempSite scratch; // a sensor log of this test's own
        Decoder d;
        // Box 7 gets a factor of 1.5 and a description, used below for the corrected lux and
        // description columns.
        d.sensors.setSensorSetup(7, 1.5, QStringLiteral("Window"));
        d.decode(device(0xA5, 7, 0x0A, 0, 1, 0x2C));
        // The table is updated even with logging off, but no log file is made.
        QCOMPARE(d.sensors.SensorLux(7), 300.0);
        QVERIFY(!QFile::exists(SensorLogWriter::path())); // logging off

        d.sensorLogging = true;
        // 0x90 is 144, so this reading is 256 plus 144, 400 lux, logged with 400 times 1.5, 600,
        // as corrected.
        d.decode(device(0xA5, 7, 0x0A, 0, 1, 0x90));
        d.decode(device(0xA5, 0, 0x0A, 0, 9, 0x99)); // box 0: no sensor
        d.decode(device(0xA5, 8, 0x0A, 0, 0, 10));   // never set up: no factor, no description
        QCOMPARE(d.sensors.SensorLux(7), 400.0);
        {
            SqliteDatabase db(SensorLogWriter::path());
            QSqlQuery q(db.db());
            QVERIFY(q.exec(QStringLiteral(
                "SELECT SensorBoxnumber, Description, LuxLevel, CorrectedLuxLevel, DateTimeStamp "
                "FROM TBLSensorLog ORDER BY Sensorlog_ID")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 7);
            // The description is stored with a leading space; box 8, never set up, gets a lone
            // space and a corrected lux of 0.
            QCOMPARE(q.value(1).toString(), QStringLiteral(" Window"));
            QCOMPARE(q.value(2).toDouble(), 400.0);
            QCOMPARE(q.value(3).toDouble(), 600.0);
            QVERIFY(!q.value(4).toString().isEmpty());
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 8);
            QCOMPARE(q.value(1).toString(), QStringLiteral(" "));
            QCOMPARE(q.value(3).toDouble(), 0.0);
            // Only two rows: box 0's reading was not logged.
            QVERIFY(!q.next());
        }
    }

    void failedSensorLogIsReportedOnceAndDecodingGoesOn()
    {
        TempSite scratch;
        // A directory at the log file's path makes every write fail.
        QVERIFY(QDir().mkpath(SensorLogWriter::path())); // a folder where the file should be
        Decoder d;
        d.sensorLogging = true;
        QStringList errors;
        connect(&d.sensorLog, &SensorLogWriter::failed, this,
                [&](const QString &message) { errors << message; });
        d.decode(device(0xA5, 7, 0x0A, 0, 1, 0x2C));
        d.decode(device(0xA5, 7, 0x0A, 0, 1, 0x2D));
        d.decode(logical(3, 50, 0x01));
        // Two failing readings give one failed signal, and its message names the path.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(SensorLogWriter::path()), qPrintable(errors.first()));
        // Decoding goes on after the failure: the table holds the second reading, 256 plus 45;
        // every packet still yields a monitor line; and the recall still sets area 3 to preset 2.
        QCOMPARE(d.sensors.SensorLux(7), 301.0);
        QCOMPARE(d.lines.size(), 3);
        QCOMPARE(d.state.AreaPreset(3), 2);
    }
};

QTEST_GUILESS_MAIN(TestReceiveDecoder)
#include "tst_receivedecoder.moc"
