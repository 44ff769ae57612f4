/*
 * Tables of byte strings that must or must not count as bus notices or panel power-save texts,
 * checked against BusNotice and PanelEchoTexts, and a check that the texts the panel builds are
 * recognized. The rows mark the exact edges of each form: case, length, digit count, and leading
 * and trailing blanks.
 */
#include "busnotice.h"
#include "panelechotexts.h"

#include <QTest>

// The texts that travel beside the bus packets: the notices on the bus and the light panels'
// power-save texts, the only ones the server passes on through ECHO.
class TestBusTexts : public QObject
{
    Q_OBJECT

private slots:
    void notices_data();
    void notices();
    void powerSaveTexts_data();
    void powerSaveTexts();
    void panelBuildsWhatTheServerPasses();
};

void TestBusTexts::notices_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<bool>("notice");
    // A shutdown notice is an upper-case C and exactly six digits; the single byte 0x41 is the
    // start message; isNotice accepts both, and nothing else in this table.
    QTest::newRow("shutdown notice") << QByteArray("C235959") << true << true;
    QTest::newRow("start message") << QByteArray("\x41") << false << true;
    QTest::newRow("six characters") << QByteArray("C23595") << false << false;
    QTest::newRow("eight characters") << QByteArray("C2359590") << false << false;
    QTest::newRow("a letter among the digits") << QByteArray("C23x959") << false << false;
    QTest::newRow("lower-case c") << QByteArray("c235959") << false << false;
    QTest::newRow("two start bytes") << QByteArray("\x41\x41") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
}

void TestBusTexts::notices()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shutdown);
    QFETCH(bool, notice);
    QCOMPARE(BusNotice::isShutdownNotice(bytes), shutdown);
    QCOMPARE(BusNotice::isNotice(bytes), notice);
}

void TestBusTexts::powerSaveTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("passes");
    // One of the two fixed prefixes, an area of three or four digits, then one or two blanks in
    // these rows; two or six digits, no blank, five blanks, anything after the blanks or a blank
    // before the prefix all fail.
    QTest::newRow("question") << QByteArray("BEAMTILE:CANIPOWERSAVE?017 ") << true;
    QTest::newRow("objection") << QByteArray("BEAMTILE:DONOTPOWERSAVE255 ") << true;
    QTest::newRow("four digits") << QByteArray("BEAMTILE:CANIPOWERSAVE?0017 ") << true;
    QTest::newRow("two blanks") << QByteArray("BEAMTILE:DONOTPOWERSAVE017  ") << true;
    QTest::newRow("two digits") << QByteArray("BEAMTILE:CANIPOWERSAVE?17 ") << false;
    QTest::newRow("six digits") << QByteArray("BEAMTILE:CANIPOWERSAVE?000017 ") << false;
    QTest::newRow("no blank") << QByteArray("BEAMTILE:CANIPOWERSAVE?017") << false;
    QTest::newRow("five blanks") << QByteArray("BEAMTILE:CANIPOWERSAVE?017     ") << false;
    QTest::newRow("text after the area") << QByteArray("BEAMTILE:CANIPOWERSAVE?017 x") << false;
    QTest::newRow("leading blank") << QByteArray(" BEAMTILE:CANIPOWERSAVE?017 ") << false;
    QTest::newRow("a relay") << QByteArray("RS232:0023:1C 05 00 00 00 00 FF E0 D:  O:") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestBusTexts::powerSaveTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, passes);
    QCOMPARE(PanelEchoTexts::isPowerSaveText(text), passes);
}

void TestBusTexts::panelBuildsWhatTheServerPasses()
{
    QCOMPARE(PanelEchoTexts::question(7), QByteArray("BEAMTILE:CANIPOWERSAVE?007 "));
    QCOMPARE(PanelEchoTexts::objection(255), QByteArray("BEAMTILE:DONOTPOWERSAVE255 "));
    // Both ends of the area range and one inside must give texts the recognizer accepts.
    for (int area : {1, 99, 255}) {
        QVERIFY(PanelEchoTexts::isPowerSaveText(PanelEchoTexts::question(area)));
        QVERIFY(PanelEchoTexts::isPowerSaveText(PanelEchoTexts::objection(area)));
    }
}

QTEST_GUILESS_MAIN(TestBusTexts)
#include "tst_bustexts.moc"
