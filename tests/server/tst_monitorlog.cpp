/*
 * Tests the monitor log model on its own, with no server. Each test builds a fresh MonitorLog,
 * fills it through add or MonitorAdditem, and reads it back through rows(), data() and
 * headerData(). Row numbering, eviction at the cap, date rewriting, colours per type and numeric
 * sorting are covered one slot each.
 */
#include "datetext.h"
#include "monitorlog.h"

#include <QTest>

// The traffic grid's rows: numbering, the cap of 9999 entries, the date form and the colours.
class TestMonitorLog : public QObject
{
    Q_OBJECT

private slots:
    void oldestEntryGoesAtTheCap();
    void dateTimeIsRewritten();
    void colours_data();
    void colours();
    void sortsNumbersAsNumbers();
};

void TestMonitorLog::oldestEntryGoesAtTheCap()
{
    MonitorLog log;
    const QDateTime moment(QDate(2026, 12, 13), QTime(14, 5, 9));
    // The loop runs for i = 1..9999, so the log ends exactly at its cap with numbers 1 to 9999.
    // The next add evicts number 1 and takes 10000.
    for (int i = 1; i < 10000; ++i)
        log.add(QStringLiteral("232/485"), QString(), moment, QString());
    QCOMPARE(log.rowCount(), 9999);
    QCOMPARE(log.rows().first().number, 1);
    log.add(QStringLiteral("232/485"), QString(), moment, QString());
    QCOMPARE(log.rowCount(), 9999);
    QCOMPARE(log.rows().first().number, 2);
    QCOMPARE(log.rows().last().number, 10000);
    // Starting the grid again keeps counting.
    log.restart(moment);
    // restart leaves a single row of its own, numbered 10001, so the counter survives the
    // clearing.
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.rows().first().number, 10001);
}

void TestMonitorLog::dateTimeIsRewritten()
{
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    MonitorLog log;
    // The date is formatted under the UK locale before it is added, so the stored text is in
    // day/month order.
    log.MonitorAdditem(QStringLiteral("HeartBeat"), QString(),
                       DateText::dateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), QString());
    log.MonitorAdditem(QStringLiteral("HeartBeat"), QString(), QStringLiteral("no date"), QString());
    // The locale is reset before the comparisons. This shows each row kept the text it had when it
    // was added.
    DateText::resetLocale();
    QCOMPARE(log.rows().at(0).dateTime, QStringLiteral("04/03/2026 05:06:07"));
    QCOMPARE(log.rows().at(1).dateTime, QStringLiteral("no date"));
    QCOMPARE(log.headerData(3, Qt::Horizontal).toString(), QStringLiteral("RS232/485 Data"));
}

void TestMonitorLog::colours_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // A default QColor() is invalid, so these rows expect no text colour at all. The unlisted type
    // must instead give explicit black text on the bus background.
    QTest::newRow("heartbeat") << "HeartBeat" << QColor(255, 0, 255) << QColor();
    QTest::newRow("error") << "ERROR ***" << QColor(255, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("bus") << "232/485" << QColor(255, 255, 192) << QColor();
    QTest::newRow("echo") << "TCP/IP" << QColor(255, 255, 0) << QColor();
    QTest::newRow("system") << "System" << QColor(0, 0, 255) << QColor(255, 255, 255);
    QTest::newRow("direct control") << "Direct Control" << QColor(1, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("unlisted") << "Warning **" << QColor(255, 255, 192) << QColor(0, 0, 0);
}

void TestMonitorLog::colours()
{
    QFETCH(QString, type);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    MonitorLog log;
    log.add(type, QString(), QDateTime::currentDateTime(), QString());
    QCOMPARE(log.data(log.index(0, 2), Qt::BackgroundRole).value<QColor>(), background);
    QCOMPARE(log.data(log.index(0, 2), Qt::ForegroundRole).value<QColor>(), text);
}

void TestMonitorLog::sortsNumbersAsNumbers()
{
    MonitorLog log;
    // Twelve rows give two-digit numbers. Sorted as text, "10" would come before "2", so row 1
    // ascending would hold 10 rather than 2.
    for (int i = 0; i < 12; ++i)
        log.add(QStringLiteral("232/485"), QString(), QDateTime::currentDateTime(), QString());
    log.sortRows(1, Qt::DescendingOrder);
    QCOMPARE(log.rows().first().number, 12);
    QCOMPARE(log.rows().last().number, 1);
    log.sortRows(1, Qt::AscendingOrder);
    QCOMPARE(log.rows().at(1).number, 2);
}

QTEST_GUILESS_MAIN(TestMonitorLog)
#include "tst_monitorlog.moc"
