/*
 * Checks the packets DirectControl hands to its send callback for a preset recall ("go") and for a
 * current-preset request ("ask"), compared as trimmed text. A row whose expected list is empty
 * requires that no packet is sent at all.
 */
#include "directcontrol.h"
#include "velonpacket.h"

#include <QTest>

// The shared preset recall and current-preset request: the packets they hand to the send path.
class TestDirectControl : public QObject
{
    Q_OBJECT

private slots:
    void packets_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("recall area 1 preset 1") << "go" << 1 << 1 << QStringList{"1C 01 32 00 00 00 FF B2"};
        QTest::newRow("recall area 5 preset 10") << "go" << 5 << 10 << QStringList{"1C 05 32 01 00 01 FF AC"};
        QTest::newRow("recall all areas preset 8")
            << "go" << 0 << 8 << QStringList{"1C 00 32 0D 00 00 FF A6"};
        QTest::newRow("recall area 255 preset 9")
            << "go" << 255 << 9 << QStringList{"1C FF 32 00 00 01 FF B3"};
        QTest::newRow("recall area 12 preset 96")
            << "go" << 12 << 96 << QStringList{"1C 0C 32 0D 00 0B FF 8F"};
        QTest::newRow("preset 13 is opcode 0A bank 1")
            << "go" << 1 << 13 << QStringList{"1C 01 32 0A 00 01 FF A7"};
        // 2048 is the highest preset accepted; the row for 2049 below expects nothing to be sent.
        QTest::newRow("highest preset a bank byte carries")
            << "go" << 1 << 2048 << QStringList{"1C 01 32 0D 00 FF FF A6"};
        // Input out of range sends nothing: preset 0, preset 2049 and area 256.
        QTest::newRow("preset 0 sends nothing") << "go" << 3 << 0 << QStringList{};
        QTest::newRow("preset beyond a bank byte") << "go" << 3 << 2049 << QStringList{};
        QTest::newRow("area beyond 255") << "go" << 256 << 1 << QStringList{};
        QTest::newRow("request area 1") << "ask" << 1 << 0 << QStringList{"1C 01 00 63 00 00 FF 81"};
        QTest::newRow("request area 5") << "ask" << 5 << 0 << QStringList{"1C 05 00 63 00 00 FF 7D"};
        QTest::newRow("request area 0") << "ask" << 0 << 0 << QStringList{"1C 00 00 63 00 00 FF 82"};
        // 261 gives the same packet as area 5, since 261 = 256 + 5 and only the low byte is used.
        QTest::newRow("request takes the low byte")
            << "ask" << 261 << 0 << QStringList{"1C 05 00 63 00 00 FF 7D"};
    }

    void packets()
    {
        QFETCH(QString, call);
        QFETCH(int, area);
        QFETCH(int, preset);
        QFETCH(QStringList, sent);
        QStringList got;
        // Both calls work on a const DirectControl; each packet it sends is appended to got in
        // order.
        const DirectControl control(
            [&got](const QByteArray &packet) { got << VelonPacket::trimmedText(packet); });
        // The call column chooses the method; the "ask" rows leave preset unused.
        if (call == QLatin1String("go"))
            control.GoAreaPreset(area, preset);
        else
            control.AskforCurrentPreset(area);
        QCOMPARE(got, sent);
    }
};

// No widgets are made, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestDirectControl)
#include "tst_directcontrol.moc"
