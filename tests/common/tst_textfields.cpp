/*
 * Table-driven tests for the client's text helpers: reading and writing a tagged field in a
 * datagram, checking and cleaning names, reading the number at the head of a string, rounding ties
 * to even, building and parsing an inbox line, and a clock that can be frozen and moved. Each
 * *_data slot declares columns and adds rows, and QTest runs the matching slot once per row, which
 * takes the row back with QFETCH. The inbox and clock tests change static state (the date locale,
 * the fake time) and restore it before they return.
 */
#include "clock.h"
#include "datetext.h"
#include "inboxline.h"
#include "numbertext.h"
#include "taggedfield.h"
#include "vantorelmodule.h"

#include <QTest>

class TestTextFields : public QObject
{
    Q_OBJECT

private slots:
    void getField_data();
    void getField();
    void writeThenRead();
    void isValidName_data();
    void isValidName();
    void cleanName_data();
    void cleanName();
    void leadingNumber_data();
    void leadingNumber();
    void roundHalfEven();
    void inboxLineRoundTrip();
    void fakeClock();
};

void TestTextFields::getField_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // GetField returns the bytes between "KEY:" and "ENDKEY"; here that is a single byte.
    QTest::newRow("one letter") << QByteArray("HOSTNAME:aENDHOSTNAME") << QByteArray("HOSTNAME") << QByteArray("a");
    // An end tag that comes before the key does not close the field, so the result is empty.
    QTest::newRow("end tag before key") << QByteArray("ENDRS232 RS232:abc") << QByteArray("RS232") << QByteArray();
    QTest::newRow("missing key") << QByteArray("POLL: HOSTNAME:pcENDHOSTNAME") << QByteArray("RS232") << QByteArray();
    // A field with no end tag reads as empty, not as the rest of the datagram.
    QTest::newRow("missing end tag") << QByteArray("ECHO:hello") << QByteArray("ECHO") << QByteArray();
    // Blanks inside the tags belong to the value; nothing is trimmed.
    QTest::newRow("untrimmed value") << QByteArray("WATCHDOG:RTSON ENDWATCHDOG") << QByteArray("WATCHDOG")
                                     << QByteArray("RTSON ");
    // The second of two fields is found past the first one and the blanks between them.
    QTest::newRow("poll with two fields")
        << QByteArray("POLL: HOSTNAME:pc1ENDHOSTNAME  HOSTIP:127.0.0.2ENDHOSTIP") << QByteArray("HOSTIP")
        << QByteArray("127.0.0.2");
    // The explicit length 22 (6 + 8 + 8) keeps the embedded NULs, and the value comes back with
    // all 8 bytes, so the search does not stop at a zero byte. The literal is split after \xE3 so
    // that the following E is not read as part of the hex escape.
    QTest::newRow("packet bytes with NUL")
        << QByteArray("RS232:\x1C\x01\x00\x00\x00\x00\xFF\xE3" "ENDRS232", 22) << QByteArray("RS232")
        << QByteArray("\x1C\x01\x00\x00\x00\x00\xFF\xE3", 8);
    // Tags with nothing between them give an empty array.
    QTest::newRow("empty value") << QByteArray("ECHO:ENDECHO") << QByteArray("ECHO") << QByteArray();
}

void TestTextFields::getField()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QCOMPARE(TaggedField::GetField(datagram, key), value);
}

void TestTextFields::writeThenRead()
{
    // Thirteen bytes including a NUL and 0xFF, so write must carry any byte value through
    // unchanged.
    const QByteArray value("any \x00 bytes \xFF", 13);
    // Putting other bytes around the written field checks that GetField finds it by its tags, not
    // by where it starts.
    QCOMPARE(TaggedField::GetField("x" + TaggedField::write("ECHO", value) + "y", "ECHO"), value);
}

void TestTextFields::isValidName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("word blank digit") << "Hall 2" << true;
    QTest::newRow("empty") << "" << false;
    // "000" is accepted though "12 Hall" is not, so a leading number of zero does not refuse a
    // name.
    QTest::newRow("zeros only") << "000" << true;
    QTest::newRow("leading number") << "12 Hall" << false;
    // Blanks between the leading digits still count as a leading number; leadingNumber reads this
    // same text as 12.
    QTest::newRow("leading number with blanks") << " 1 2abc" << false;
    // Letters, digits and blanks pass; a hyphen, an underscore, an apostrophe or a non-ASCII
    // letter refuses the name.
    QTest::newRow("hyphen") << "Hall-2" << false;
    QTest::newRow("underscore") << "Hall_2" << false;
    QTest::newRow("apostrophe") << "Bob's" << false;
    QTest::newRow("accented letter") << QString::fromUtf8("Caf\u00e9") << false;
}

void TestTextFields::isValidName()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(VantorelModule::IsValidName(text), valid);
}

void TestTextFields::cleanName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    // Punctuation is dropped wherever it stands, which joins "Hall" and "2", and the blanks at
    // both ends are trimmed.
    QTest::newRow("punctuation and blanks") << "  !Main Hall#2?  " << "Main Hall2";
    QTest::newRow("only punctuation") << "#!?-" << "";
    // Runs of blanks inside the name are kept.
    QTest::newRow("inner blanks kept") << "a  b" << "a  b";
}

void TestTextFields::cleanName()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(VantorelModule::CleanName(text), clean);
}

void TestTextFields::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "42" << 42.0;
    // Blanks between digits are skipped and reading stops at the first letter, so " 1 2abc" gives
    // 12.
    QTest::newRow("blanks between digits") << " 1 2abc" << 12.0;
    QTest::newRow("exponent") << "1E3x" << 1000.0;
    // D works as an exponent marker just as E does: 2D2 is 2 × 10² = 200.
    QTest::newRow("D exponent") << "2D2" << 200.0;
    // An E with no digits after it is not read as an exponent, and the number before it stands.
    QTest::newRow("E without digits stops") << "7E" << 7.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("negative decimal") << "-1.5" << -1.5;
    QTest::newRow("empty") << "" << 0.0;
}

void TestTextFields::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(NumberText::leadingNumber(text), value);
}

void TestTextFields::roundHalfEven()
{
    // Ties go to the even neighbour: 2.5 goes down to 2, 3.5 up to 4, and -2.5 to -2 rather than
    // away from zero, while 2.6 rounds as usual.
    QCOMPARE(NumberText::roundHalfEven(2.5), 2.0);
    QCOMPARE(NumberText::roundHalfEven(3.5), 4.0);
    QCOMPARE(NumberText::roundHalfEven(-2.5), -2.0);
    QCOMPARE(NumberText::roundHalfEven(2.6), 3.0);
}

void TestTextFields::inboxLineRoundTrip()
{
    // A UK English locale fixes the day-first date order checked below; resetLocale at the end
    // keeps it from reaching other tests.
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime moment(QDate(2026, 12, 13), QTime(14, 5, 9));
    const QString line = InboxLine::make(QStringLiteral("1C 01 32 00 00 00 FF B2 "), moment, InboxLine::OriginComms);
    // There are two blanks between the last packet byte and "D:" because the packet text already
    // ends in one, and "O:" follows the time with no blank.
    QCOMPARE(line, QStringLiteral("1C 01 32 00 00 00 FF B2  D:13/12/2026 14:05:09O:Comms"));
    InboxLine parsed;
    QVERIFY(InboxLine::parse(line, parsed));
    // parse keeps the packet text as it was, trailing blank included; trimmedPacketText gives the
    // form without it.
    QCOMPARE(parsed.packetText, QStringLiteral("1C 01 32 00 00 00 FF B2 "));
    QCOMPARE(parsed.trimmedPacketText(), QStringLiteral("1C 01 32 00 00 00 FF B2"));
    // The date text reads back to the same second.
    QCOMPARE(DateText::parseDateTime(parsed.dateTime), moment);
    QCOMPARE(parsed.origin, InboxLine::OriginComms);
    // A line without the date and origin trailer is refused.
    QVERIFY(!InboxLine::parse(QStringLiteral("1C 01 no trailer"), parsed));
    DateText::resetLocale();
}

void TestTextFields::fakeClock()
{
    const QDateTime moment(QDate(2026, 3, 29), QTime(0, 59, 50));
    Clock::setFake(moment);
    QCOMPARE(Clock::now(), moment);
    // advance takes milliseconds, so 10'000 moves the fake time on by 10 seconds.
    Clock::advance(10'000);
    QCOMPARE(Clock::now(), moment.addSecs(10));
    Clock::clearFake();
    // After clearFake, now follows the real clock again; the 5-second margin covers the time the
    // test itself takes.
    QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTime())) < 5);
}

QTEST_GUILESS_MAIN(TestTextFields)
#include "tst_textfields.moc"
