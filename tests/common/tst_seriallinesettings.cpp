/*
 * Checks that `SerialLineSettings::fromText` reads "baud, parity, data bits, stop bits" text into
 * the matching QSerialPort values. It accepts blanks around parts, letters or words for parity in
 * any case, and 1.5 stop bits, and it gives no value for text that has the wrong number of parts
 * or a part it cannot read.
 */
#include "seriallinesettings.h"

#include <QTest>

// The line settings text that the client's and the server's settings hold.
class TestSerialLineSettings : public QObject
{
    Q_OBJECT

private slots:
    void fromText_data();
    void fromText();
};

void TestSerialLineSettings::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    // Parity and stop bits are kept as ints, so the enums are compared through `int` below.
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::newRow("usual") << "9600,n,8,1" << true << 9600 << int(QSerialPort::NoParity) << 8
                           << int(QSerialPort::OneStop);
    QTest::newRow("words and blanks") << " 19200 , Even , 7 , 2 " << true << 19200
                                      << int(QSerialPort::EvenParity) << 7 << int(QSerialPort::TwoStop);
    QTest::newRow("mark, one and a half") << "4800,mark,5,1.5" << true << 4800 << int(QSerialPort::MarkParity)
                                          << 5 << int(QSerialPort::OneAndHalfStop);
    // For invalid rows the four number columns are zeros that are never read, because the test
    // returns before fetching them.
    QTest::newRow("nothing stored") << ",,," << false << 0 << 0 << 0 << 0;
    QTest::newRow("three parts") << "9600,n,8" << false << 0 << 0 << 0 << 0;
    QTest::newRow("unknown parity") << "9600,x,8,1" << false << 0 << 0 << 0 << 0;
    QTest::newRow("nine data bits") << "9600,n,9,1" << false << 0 << 0 << 0 << 0;
    QTest::newRow("three stop bits") << "9600,n,8,3" << false << 0 << 0 << 0 << 0;
    QTest::newRow("no baud") << "x,n,8,1" << false << 0 << 0 << 0 << 0;
}

void TestSerialLineSettings::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<SerialLineSettings> s = SerialLineSettings::fromText(text);
    QCOMPARE(s.has_value(), valid);
    if (!s)
        return;
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QCOMPARE(s->baud, baud);
    QCOMPARE(int(s->parity), parity);
    QCOMPARE(int(s->dataBits), dataBits);
    QCOMPARE(int(s->stopBits), stopBits);
}

QTEST_GUILESS_MAIN(TestSerialLineSettings)
#include "tst_seriallinesettings.moc"
