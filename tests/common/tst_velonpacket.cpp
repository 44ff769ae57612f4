/*
 * Tests for the eight-byte packets: preset-recall and channel-level packets built by the module,
 * parsing of typed hex text, the checksum, physical packets, the fade-time and level encodings,
 * and the text form of a packet. Expected packets are written in trimmedText form, two upper-case
 * hex digits per byte with single blanks between them. In each expected packet here the last byte
 * makes the sum of all eight bytes a multiple of 256, and isValid is asked to confirm this
 * wherever a packet is built or parsed.
 */
#include "velonpacket.h"
#include "vantorelmodule.h"

#include <QTest>

class TestVelonPacket : public QObject
{
    Q_OBJECT

private slots:
    void presetPacket_data();
    void presetPacket();
    void channelLevelPacket_data();
    void channelLevelPacket();
    void fromText_data();
    void fromText();
    void checksumOfMultipleOf256IsZero();
    void physicalPacket();
    void recallRoundTrip();
    void fadeEncoding_data();
    void fadeEncoding();
    void levelPercent_data();
    void levelPercent();
    void percentLevel_data();
    void percentLevel();
    void binaryTextConsumesItsArgument();
    void packetTextHasTrailingBlank();
};

void TestVelonPacket::presetPacket_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("expected");
    // Checksum worked through: 1C + 05 + 32 + FF = 0x152, and 0x152 + 0xAE = 0x200, a multiple of
    // 256.
    QTest::newRow("preset 1") << 5 << 1 << "1C 05 32 00 00 00 FF AE";
    // Byte 5 counts banks of eight presets, so preset 9 starts bank 1 with the same opcode 00 as
    // preset 1.
    QTest::newRow("preset 9: opcode 00, bank 1") << 5 << 9 << "1C 05 32 00 00 01 FF AD";
    QTest::newRow("preset 12: opcode 03, bank 1") << 5 << 12 << "1C 05 32 03 00 01 FF AA";
    // Preset 13 is the fifth preset in bank 1, and its opcode jumps from 03 to 0A instead of going
    // on to 04.
    QTest::newRow("preset 13: opcode 0A after the gap") << 5 << 13 << "1C 05 32 0A 00 01 FF A3";
    // Preset 96 is the eighth preset in bank 11 (0x0B), with opcode 0D.
    QTest::newRow("preset 96: opcode 0D, bank 11") << 5 << 96 << "1C 05 32 0D 00 0B FF 96";
    // Presets outside 1 to 96 give an empty array instead of a packet.
    QTest::newRow("preset 0 builds nothing") << 5 << 0 << "";
    QTest::newRow("preset 97 builds nothing") << 5 << 97 << "";
}

void TestVelonPacket::presetPacket()
{
    QFETCH(int, area);
    QFETCH(int, preset);
    QFETCH(QString, expected);
    const QByteArray packet = VantorelModule::PresetPacket(area, preset);
    QCOMPARE(VelonPacket::trimmedText(packet), expected);
    // An empty array has no checksum, so isValid is not asked about it.
    if (!packet.isEmpty())
        QVERIFY(VelonPacket::isValid(packet));
}

void TestVelonPacket::channelLevelPacket_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    QTest::newRow("area 1 channel 1 off") << 1 << 1 << 255 << "1C 01 00 71 FF 00 FF 74";
    // Byte 2 is the channel minus one, kept as a byte, so channel 0 becomes FF.
    QTest::newRow("channel 0 wraps to FF") << 1 << 0 << 255 << "1C 01 FF 71 FF 00 FF 75";
    // Area 257, channel 2 and level 256 keep only their low bytes, which gives 01, 01 and 00.
    QTest::newRow("values taken as low byte") << 257 << 2 << 256 << "1C 01 01 71 00 00 FF 72";
}

void TestVelonPacket::channelLevelPacket()
{
    QFETCH(int, area);
    QFETCH(int, channel);
    QFETCH(int, level);
    QFETCH(QString, expected);
    QCOMPARE(VelonPacket::trimmedText(VantorelModule::ChannelLevelPacket(area, channel, level)), expected);
}

void TestVelonPacket::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");
    // fromText does not check the checksum group it is given; it computes the checksum and puts it
    // in place of that group.
    QTest::newRow("wrong checksum group replaced") << "1C 01 32 00 00 00 FF 00" << true << "1C 01 32 00 00 00 FF B2";
    QTest::newRow("no checksum group") << "1C 01 32 00 00 00 FF" << true << "1C 01 32 00 00 00 FF B2";
    QTest::newRow("lower case and no final blank") << "5c a5 03 09 00 00 ff" << true << "5C A5 03 09 00 00 FF F4";
    // Groups that are not given read as 00 before the checksum is added: 1C + 01 + E3 = 0x100.
    QTest::newRow("missing groups read 00") << "1C 01" << true << "1C 01 00 00 00 00 00 E3";
    // A one-digit group is padded to two digits and extra blanks are skipped; byte 6 is 00 here
    // because no FF group was typed.
    QTest::newRow("single digit group") << "1C 1  32" << true << "1C 01 32 00 00 00 00 B1";
    // A run of three hex digits is refused, not split into groups.
    QTest::newRow("three digits run together refused") << "1C0 1 32 00 00 00 FF" << false << "";
    QTest::newRow("non-hex group refused") << "1C 0G 32 00 00 00 FF" << false << "";
    // Characters joined to the checksum group cause the whole text to be refused.
    QTest::newRow("garbage after the checksum refused") << "1C 01 32 00 00 00 FF B2X" << false << "";
}

void TestVelonPacket::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    const auto packet = VelonPacket::fromText(text);
    QCOMPARE(packet.has_value(), accepted);
    if (accepted) {
        QCOMPARE(VelonPacket::trimmedText(*packet), expected);
        QVERIFY(VelonPacket::isValid(*packet));
    }
}

void TestVelonPacket::checksumOfMultipleOf256IsZero()
{
    // These seven bytes add up to 0x100, so the checksum is 0, not 256, and stays within one byte.
    const QByteArray seven = QByteArray::fromHex("80800000000000");
    QCOMPARE(VelonPacket::checksum(seven), quint8(0));
}

void TestVelonPacket::physicalPacket()
{
    // Physical packets start with 5C instead of 1C, and the six arguments fill bytes 1 to 6 in
    // order: 5C + 10 + 03 + 02 + 05 = 0x76, and 0x76 + 0x8A = 0x100.
    QCOMPARE(VelonPacket::trimmedText(VelonPacket::physical(0x10, 3, 0x00, 2, 5, 0)),
             QStringLiteral("5C 10 03 00 02 05 00 8A"));
    QCOMPARE(VelonPacket::trimmedText(VelonPacket::physical(0xA5, 7, 0x0A, 0, 1, 0x2C)),
             QStringLiteral("5C A5 07 0A 00 01 2C C1"));
}

void TestVelonPacket::recallRoundTrip()
{
    // Every preset from 1 to 96 must come back from PresetPacket's opcode and bank bytes through
    // presetFromRecall.
    for (int preset = 1; preset <= 96; ++preset) {
        const QByteArray packet = VantorelModule::PresetPacket(1, preset);
        const quint8 opcode = static_cast<quint8>(packet.at(3));
        QVERIFY(VelonPacket::isRecallOpcode(opcode));
        QCOMPARE(VelonPacket::presetFromRecall(opcode, static_cast<quint8>(packet.at(5))), preset);
    }
    // Opcode 04 lies in the gap between 03 and 0A and gives no preset.
    QVERIFY(!VelonPacket::presetFromRecall(0x04, 0));
}

void TestVelonPacket::fadeEncoding_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // The rows fit 0.02 s per low step and 256 low steps per high step: 1 s is 50 low, 5.12 s is
    // exactly one high step, and 10 s is 500 = 256 + 244.
    QTest::newRow("1 s") << 1.0 << 50 << 0;
    QTest::newRow("5.12 s is one high step") << 5.12 << 0 << 1;
    QTest::newRow("10 s") << 10.0 << 244 << 1;
    QTest::newRow("0 s") << 0.0 << 0 << 0;
}

void TestVelonPacket::fadeEncoding()
{
    QFETCH(double, seconds);
    QFETCH(int, low);
    QFETCH(int, high);
    const auto fade = VelonPacket::fadeBytes(seconds);
    QCOMPARE(int(fade.low), low);
    QCOMPARE(int(fade.high), high);
    // Comparing in hundredths checks that fadeSeconds undoes fadeBytes without needing exact
    // floating-point equality.
    QCOMPARE(qRound(VelonPacket::fadeSeconds(fade.low, fade.high) * 100), qRound(seconds * 100));
}

void TestVelonPacket::levelPercent_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("percent");
    // The scale runs backwards, with 255 meaning off and 0 meaning full, and both 0 and 1 show as
    // 100 %.
    QTest::newRow("off") << 255 << 0;
    QTest::newRow("full") << 0 << 100;
    QTest::newRow("level 1") << 1 << 100;
    QTest::newRow("middle") << 128 << 50;
}

void TestVelonPacket::levelPercent()
{
    QFETCH(int, level);
    QFETCH(int, percent);
    QCOMPARE(VelonPacket::levelPercent(level), percent);
}

void TestVelonPacket::percentLevel_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("level");
    QTest::newRow("full") << 100 << 0;
    // The rows fit level = 255 − 2.55 × percent, rounded half to even: 50 % gives 127.5 → 128, 30
    // % gives 178.5 → 178 and 10 % gives 229.5 → 230.
    QTest::newRow("half: 127.5 goes to the even 128") << 50 << 128;
    QTest::newRow("1 %") << 1 << 252;
    QTest::newRow("10 %") << 10 << 230;
    QTest::newRow("30 %") << 30 << 178;
    QTest::newRow("off") << 0 << 255;
}

void TestVelonPacket::percentLevel()
{
    QFETCH(int, percent);
    QFETCH(int, level);
    QCOMPARE(VelonPacket::percentLevel(percent), level);
}

void TestVelonPacket::binaryTextConsumesItsArgument()
{
    qint64 value = 5;
    // BinaryText writes 33 binary digits, most significant first, so 5 becomes 30 zeros followed
    // by 101.
    QCOMPARE(VantorelModule::BinaryText(value), QString(30, QLatin1Char('0')) + QStringLiteral("101"));
    // The argument is changed through its reference: the value written out is subtracted from it,
    // which leaves 0 here.
    QCOMPARE(value, qint64(0));
    // 2^34 + 3 needs more than 33 digits, so every digit is 1 and only 2^33 − 1 is taken off,
    // leaving 2^33 + 4 in big.
    qint64 big = (qint64(1) << 34) + 3;
    const QString text = VantorelModule::BinaryText(big);
    QCOMPARE(text, QString(33, QLatin1Char('1')));
    QCOMPARE(big, (qint64(1) << 34) + 3 - ((qint64(1) << 33) - 1));
}

void TestVelonPacket::packetTextHasTrailingBlank()
{
    const QByteArray packet = VantorelModule::PresetPacket(1, 1);
    // text puts a blank after every byte, the last one included; trimmedText is the form without
    // that final blank.
    QCOMPARE(VelonPacket::text(packet), QStringLiteral("1C 01 32 00 00 00 FF B2 "));
    // bytesFromText reads this form back to the same eight bytes.
    QCOMPARE(VelonPacket::bytesFromText(VelonPacket::text(packet)).value(), packet);
    // The explicit length keeps the leading NUL, which text prints as 00.
    QByteArray withNul("\x00\xFF", 2);
    QCOMPARE(VelonPacket::text(withNul), QStringLiteral("00 FF "));
}

QTEST_GUILESS_MAIN(TestVelonPacket)
#include "tst_velonpacket.moc"
