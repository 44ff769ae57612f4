/*
 * Checks MacroLinePacket, which turns a macro line's values into an eight-byte packet and reads
 * them back: rows give the exact hex text, limits pairs limitError with packet returning nothing,
 * and the round trip decodes packets and rebuilds them. Preset fades are counted in 0.02 s steps,
 * with whole 5.12 s units of 256 steps in their own byte, so 10 s is one unit plus 244 steps,
 * 0xF4.
 */
#include "macrolinepacket.h"
#include "velonpacket.h"

#include <QTest>

// The packet of a stored macro line, byte for byte, and the values read back from it.
class TestMacroLinePacket : public QObject
{
    Q_OBJECT

private slots:
    void presetPacket_data();
    void presetPacket();
    void channelPacket_data();
    void channelPacket();
    void limits_data();
    void limits();
    void decodeRoundTrip();
};

void TestMacroLinePacket::presetPacket_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("preset");
    QTest::addColumn<double>("fade");
    QTest::addColumn<QString>("packet");
    QTest::newRow("area 1 preset 1, 2 s") << 1 << 1 << 2.0 << "1C 01 64 00 00 00 FF 80";
    QTest::newRow("bank 1, 10 s over one 5.12 s step") << 5 << 12 << 10.0 << "1C 05 F4 03 01 01 FF E7";
    // 1000 s is 50000 steps: 195 units of 256, 0xC3, and 80 steps, 0x50, left over.
    QTest::newRow("area 255 preset 96, 1000 s") << 255 << 96 << 1000.0 << "1C FF 50 0D C3 0B FF BB";
    QTest::newRow("fade 0 is stored as 0.02 s") << 1 << 1 << 0.0 << "1C 01 01 00 00 00 FF E3";
    QTest::newRow("0.05 s: 2.5 steps round to even") << 1 << 5 << 0.05 << "1C 01 02 0A 00 00 FF D8";
    QTest::newRow("5.11 s: 255 steps, no 5.12 s") << 1 << 1 << 5.11 << "1C 01 FF 00 00 00 FF E5";
    QTest::newRow("5.12 s: one 5.12 s step") << 1 << 1 << 5.12 << "1C 01 00 00 01 00 FF E3";
    QTest::newRow("5.1 s is still rounded: 255 steps") << 1 << 1 << 5.1 << "1C 01 FF 00 00 00 FF E5";
    // Above 5.1 s the remainder after the 5.12 s multiples is truncated as computed in double
    // precision: where it falls a hair below a whole step, the step below is sent.
    QTest::newRow("6 s: 43 steps, as always sent") << 1 << 1 << 6.0 << "1C 01 2B 00 01 00 FF B8";
    QTest::newRow("7.5 s: 118 steps") << 1 << 1 << 7.5 << "1C 01 76 00 01 00 FF 6D";
    QTest::newRow("12.34 s: 104 steps") << 1 << 1 << 12.34 << "1C 01 68 00 02 00 FF 7A";
    QTest::newRow("60 s: as the light panel sends it") << 1 << 1 << 60.0 << "1C 01 B7 00 0B 00 FF 22";
    QTest::newRow("12.345 s keeps its whole steps") << 1 << 1 << 12.345 << "1C 01 69 00 02 00 FF 79";
    QTest::newRow("all areas, preset 8 in bank 0") << 0 << 8 << 1.0 << "1C 00 32 0D 00 00 FF A6";
    QTest::newRow("preset 89, bank 11") << 3 << 89 << 1.0 << "1C 03 32 00 00 0B FF A5";
}

void TestMacroLinePacket::presetPacket()
{
    QFETCH(int, area);
    QFETCH(int, preset);
    QFETCH(double, fade);
    QFETCH(QString, packet);
    const QByteArray bytes = MacroLinePacket::presetPacket(area, preset, fade);
    QCOMPARE(VelonPacket::trimmedText(bytes), packet);
    // The built packet must also be accepted by VelonPacket::isValid.
    QVERIFY(VelonPacket::isValid(bytes));
}

void TestMacroLinePacket::channelPacket_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("fade");
    QTest::addColumn<QString>("packet");
    // The level byte runs the other way: 0 % is FF, 100 % is 00, and 50 % gives 255 minus 127.5,
    // rounded to 128, 0x80; channels go one lower, so 4 is 03 and 255 is FE.
    QTest::newRow("50 %: 127.5 rounds to 128, fade 0") << 1 << 4 << 50.0 << 0.0 << "1C 01 03 72 80 00 FF EF";
    QTest::newRow("channel 255, 75 %, 255 s") << 2 << 255 << 75.0 << 255.0 << "1C 02 FE 72 40 FF FF 34";
    QTest::newRow("0 % is off") << 1 << 1 << 0.0 << 1.0 << "1C 01 00 72 FF 01 FF 72";
    QTest::newRow("100 % is full") << 1 << 1 << 100.0 << 2.5 << "1C 01 00 72 00 02 FF 70";
}

void TestMacroLinePacket::channelPacket()
{
    QFETCH(int, area);
    QFETCH(int, channel);
    QFETCH(double, level);
    QFETCH(double, fade);
    QFETCH(QString, packet);
    QCOMPARE(VelonPacket::trimmedText(MacroLinePacket::channelPacket(area, channel, level, fade)), packet);
}

void TestMacroLinePacket::limits_data()
{
    QTest::addColumn<bool>("isPreset");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("number"); // preset or channel
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("fade");
    QTest::addColumn<bool>("valid");
    QTest::newRow("preset 0") << true << 1 << 0 << 0.0 << 1.0 << false;
    QTest::newRow("preset 97") << true << 1 << 97 << 0.0 << 1.0 << false;
    QTest::newRow("area 256") << true << 256 << 1 << 0.0 << 1.0 << false;
    // A preset fade of 1000 s is accepted and 1000.5 s is not; a channel fade must fit one byte,
    // so 255 passes and 256 fails.
    QTest::newRow("preset fade 1000") << true << 1 << 1 << 0.0 << 1000.0 << true;
    QTest::newRow("preset fade 1000.5") << true << 1 << 1 << 0.0 << 1000.5 << false;
    QTest::newRow("channel 0") << false << 1 << 0 << 50.0 << 1.0 << false;
    QTest::newRow("level 101") << false << 1 << 1 << 101.0 << 1.0 << false;
    QTest::newRow("level -1") << false << 1 << 1 << -1.0 << 1.0 << false;
    QTest::newRow("channel fade 255") << false << 1 << 1 << 50.0 << 255.0 << true;
    QTest::newRow("channel fade 256") << false << 1 << 1 << 50.0 << 256.0 << false;
}

void TestMacroLinePacket::limits()
{
    QFETCH(bool, isPreset);
    QFETCH(int, area);
    QFETCH(int, number);
    QFETCH(double, level);
    QFETCH(double, fade);
    QFETCH(bool, valid);
    MacroLinePacket::Values v;
    v.isPreset = isPreset;
    v.area = area;
    (isPreset ? v.preset : v.channel) = number;
    v.levelPercent = level;
    v.fade = fade;
    QCOMPARE(MacroLinePacket::limitError(v).isEmpty(), valid);
    // No packet is ever built from values it cannot carry.
    QCOMPARE(MacroLinePacket::packet(v).isEmpty(), !valid);
}

void TestMacroLinePacket::decodeRoundTrip()
{
    const auto preset = MacroLinePacket::decode(MacroLinePacket::presetPacket(5, 12, 10.0));
    QVERIFY(preset && preset->isPreset);
    QCOMPARE(preset->area, 5);
    QCOMPARE(preset->preset, 12);
    // 10 s went out as one 256-step unit and 244 steps, 500 steps of 0.02 s in all.
    QCOMPARE(preset->fade, 500 * 0.02); // the whole steps the packet carries
    const auto channel = MacroLinePacket::decode(MacroLinePacket::channelPacket(2, 255, 100.0, 7.0));
    QVERIFY(channel && !channel->isPreset);
    QCOMPARE(channel->channel, 255);
    QCOMPARE(channel->levelPercent, 100.0);
    QCOMPARE(channel->fade, 7.0);
    // A question packet is no macro line and decodes to nothing.
    QVERIFY(!MacroLinePacket::decode(VelonPacket::logical(1, 0, VelonPacket::AskCurrentPreset, 0, 0)));

    // A line read back from its packet alone is saved with the same bytes, for every fade a
    // preset line can carry.
    for (int units = 1; units <= int(MacroLinePacket::MaxPresetFade / MacroLinePacket::MinimumFade);
         ++units) {
        // Every fade count from one step to the largest, built by hand with its low byte and its
        // 256-step count where presetPacket puts them for preset 1.
        const QByteArray packet = VelonPacket::logical(1, quint8(units % 256), 0x00, quint8(units / 256), 0);
        const auto read = MacroLinePacket::decode(packet);
        QVERIFY(read);
        // Rebuilding from the decoded fade must give the same bytes, so the truncation of fades
        // above 5.1 s never falls one step short on a value decode produced.
        if (MacroLinePacket::presetPacket(1, 1, read->fade) != packet)
            QFAIL(qPrintable(QStringLiteral("%1 steps read as %2 s").arg(units).arg(read->fade)));
    }
}

// No application object is made, since nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestMacroLinePacket)
#include "tst_macrolinepacket.moc"
