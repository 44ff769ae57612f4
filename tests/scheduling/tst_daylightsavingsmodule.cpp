/*
 * Checks DayLightSavingsModule against fixed named zones rather than the machine's own zone. It
 * covers the standard offset and daylight bias, the start and end readings of a year's daylight
 * saving, whether a moment lies inside it and which change comes next, and how a reading inside a
 * skipped spring hour is moved on. Each test builds its own module from a QTimeZone, so no state
 * passes between rows. The date getters are read only after a call that fills them:
 * GetDaylightSavingDates for a given year, or IsDaylightSavingTime, which also sets
 * NextDstChangeDate.
 */
#include "daylightsavingsmodule.h"
#include "tempsite.h"
#include "wallclock.h"

#include <QTest>

// Zone answers for several zones given to the module; the program's own zone plays no part.
class TestDayLightSavingsModule : public QObject
{
    Q_OBJECT

private slots:
    void timeZoneAndBias_data();
    void timeZoneAndBias();
    void daylightSavingDates_data();
    void daylightSavingDates();
    void classification_data();
    void classification();
    void classificationLeavesNextYearsDates();
    void skippedReadings_data();
    void skippedReadings();
    void unreadableZoneIsUtc();
};

namespace {

// Builds a wall-clock reading from its date and time fields; hour and minute default to 0, so a
// bare date means midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return WallClock::of(QDate(y, m, d), QTime(h, min));
}

} // namespace

// Hours are the standard offset from UTC, fractional for half-hour zones. Bias is the daylight
// shift in minutes: negative where clocks go forward, 0 for zones without daylight saving, and -30
// for Lord Howe's half-hour shift.
void TestDayLightSavingsModule::timeZoneAndBias_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("bias");
    QTest::newRow("Perth") << QByteArray("Australia/Perth") << 8.0 << 0;
    QTest::newRow("London") << QByteArray("Europe/London") << 0.0 << -60;
    QTest::newRow("Sydney") << QByteArray("Australia/Sydney") << 10.0 << -60;
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << 10.5 << -30;
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << 5.5 << 0;
    QTest::newRow("St John's") << QByteArray("America/St_Johns") << -3.5 << -60;
    // Its rules call winter the daylight-saving time; standard time is still the lower offset.
    QTest::newRow("Dublin") << QByteArray("Europe/Dublin") << 0.0 << -60;
}

// The fake clock is pinned to a June noon and then a December noon, so the same answers must come
// out whichever season the current time is in.
void TestDayLightSavingsModule::timeZoneAndBias()
{
    QFETCH(QByteArray, zone);
    QFETCH(double, hours);
    QFETCH(int, bias);
    // The answers hold all year: ask in the southern winter and in the southern summer.
    for (const QDate date : {QDate(2024, 6, 15), QDate(2024, 12, 15)}) {
        FakeClockGuard clock(QDateTime(date, QTime(12, 0)));
        const DayLightSavingsModule module{QTimeZone(zone)};
        QCOMPARE(module.GetTimeZoneHours(), hours);
        QCOMPARE(module.GetDaylightBias(), bias);
    }
}

// A zone without daylight saving expects invalid readings for both. In the south the end comes
// earlier in the calendar year than the start, as with Sydney 2024: it ends on 7 April at 03:00
// and starts on 6 October at 02:00. Lord Howe's end reads 02:00 because its fall back is only half
// an hour, from 02:00 to 01:30.
void TestDayLightSavingsModule::daylightSavingDates_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    // Readings before the change: the jump forward at standard time, the fall back at daylight time.
    QTest::newRow("Berlin 2024") << QByteArray("Europe/Berlin") << 2024 << at(2024, 3, 31, 2)
                                 << at(2024, 10, 27, 3);
    QTest::newRow("Berlin 2025") << QByteArray("Europe/Berlin") << 2025 << at(2025, 3, 30, 2)
                                 << at(2025, 10, 26, 3);
    QTest::newRow("London 2024") << QByteArray("Europe/London") << 2024 << at(2024, 3, 31, 1)
                                 << at(2024, 10, 27, 2);
    QTest::newRow("Dublin 2024") << QByteArray("Europe/Dublin") << 2024 << at(2024, 3, 31, 1)
                                 << at(2024, 10, 27, 2);
    QTest::newRow("Sydney 2024") << QByteArray("Australia/Sydney") << 2024 << at(2024, 10, 6, 2)
                                 << at(2024, 4, 7, 3);
    QTest::newRow("Lord Howe 2024") << QByteArray("Australia/Lord_Howe") << 2024 << at(2024, 10, 6, 2)
                                    << at(2024, 4, 7, 2);
    QTest::newRow("Perth 2024") << QByteArray("Australia/Perth") << 2024 << QDateTime() << QDateTime();
}

void TestDayLightSavingsModule::daylightSavingDates()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, year);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    DayLightSavingsModule module{QTimeZone(zone)};
    // This call stores the year's start and end on the module, and the getters below read what it
    // stored.
    module.GetDaylightSavingDates(year);
    QCOMPARE(module.DstStartDate(), start);
    QCOMPARE(module.DstEndDate(), end);
}

// Inside daylight saving, the next change is the end of the current period. Outside it, the next
// change is the next start, which rolls into the following year after the northern end. The start
// reading counts as inside and the end reading as outside, so the period is half-open. For
// example, Berlin at 31 March 2024 02:00 is inside, while at 27 October 03:00 it is outside, with
// the next change on 30 March 2025.
void TestDayLightSavingsModule::classification_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QDateTime>("nextChange");

    const QByteArray berlin("Europe/Berlin");
    QTest::newRow("north, new year") << berlin << at(2024, 1, 1) << false << at(2024, 3, 31, 2);
    QTest::newRow("north, a minute before the start")
        << berlin << at(2024, 3, 31, 1, 59) << false << at(2024, 3, 31, 2);
    QTest::newRow("north, the start itself") << berlin << at(2024, 3, 31, 2) << true << at(2024, 10, 27, 3);
    QTest::newRow("north, the end itself") << berlin << at(2024, 10, 27, 3) << false << at(2025, 3, 30, 2);

    const QByteArray sydney("Australia/Sydney");
    QTest::newRow("south, new year") << sydney << at(2024, 1, 1) << true << at(2024, 4, 7, 3);
    QTest::newRow("south, winter") << sydney << at(2024, 6, 1) << false << at(2024, 10, 6, 2);
    QTest::newRow("south, November") << sydney << at(2024, 11, 1) << true << at(2025, 4, 6, 3);

    const QByteArray lordHowe("Australia/Lord_Howe");
    QTest::newRow("half hour, before the start")
        << lordHowe << at(2024, 10, 6, 1, 59) << false << at(2024, 10, 6, 2);
    QTest::newRow("half hour, the start") << lordHowe << at(2024, 10, 6, 2) << true << at(2025, 4, 6, 2);

    // A zone without daylight saving is never in it (Perth had some from 2006 to 2009).
    QTest::newRow("no daylight saving, summer")
        << QByteArray("Australia/Perth") << at(2024, 1, 15) << false << QDateTime();
    QTest::newRow("no daylight saving at all")
        << QByteArray("Asia/Kolkata") << at(2024, 7, 1) << false << QDateTime();
    QTest::newRow("Dublin summer") << QByteArray("Europe/Dublin") << at(2024, 7, 1) << true
                                   << at(2024, 10, 27, 2);
    QTest::newRow("Dublin winter") << QByteArray("Europe/Dublin") << at(2024, 1, 10) << false
                                   << at(2024, 3, 31, 1);
}

void TestDayLightSavingsModule::classification()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, moment);
    QFETCH(bool, inside);
    QFETCH(QDateTime, nextChange);
    DayLightSavingsModule module{QTimeZone(zone)};
    QCOMPARE(module.IsDaylightSavingTime(moment), inside);
    // Read after the classification, which is the call that sets the next change.
    QCOMPARE(module.NextDstChangeDate(), nextChange);
}

void TestDayLightSavingsModule::classificationLeavesNextYearsDates()
{
    DayLightSavingsModule module{QTimeZone("Europe/Berlin")};
    // A local date-time works as well as a reading: only its fields count.
    QVERIFY(!module.IsDaylightSavingTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))));
    QCOMPARE(module.DstStartDate(), at(2025, 3, 30, 2));
    QCOMPARE(module.DstEndDate(), at(2025, 10, 26, 3));
}

// A reading in London's spring gap is moved on by the skipped hour, 01:30 to 02:30, and one on
// Lord Howe by half an hour, 02:15 to 02:45. Readings outside the gap, and in the repeated autumn
// hour, come back unchanged. Santiago's gap begins at midnight, so 00:00 itself does not exist and
// becomes 01:00.
void TestDayLightSavingsModule::skippedReadings_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("reading");
    QTest::addColumn<QDateTime>("onTheClock");
    const QByteArray london("Europe/London");
    QTest::newRow("before the gap") << london << at(2024, 3, 31, 0, 59) << at(2024, 3, 31, 0, 59);
    QTest::newRow("start of the gap") << london << at(2024, 3, 31, 1) << at(2024, 3, 31, 2);
    QTest::newRow("inside the gap") << london << at(2024, 3, 31, 1, 30) << at(2024, 3, 31, 2, 30);
    QTest::newRow("after the gap") << london << at(2024, 3, 31, 2) << at(2024, 3, 31, 2);
    QTest::newRow("repeated hour stays") << london << at(2024, 10, 27, 1, 30) << at(2024, 10, 27, 1, 30);
    QTest::newRow("half-hour gap") << QByteArray("Australia/Lord_Howe") << at(2024, 10, 6, 2, 15)
                                   << at(2024, 10, 6, 2, 45);
    QTest::newRow("gap at midnight") << QByteArray("America/Santiago") << at(2024, 9, 8, 0, 0)
                                     << at(2024, 9, 8, 1, 0);
}

void TestDayLightSavingsModule::skippedReadings()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, reading);
    QFETCH(QDateTime, onTheClock);
    const DayLightSavingsModule module{QTimeZone(zone)};
    QCOMPARE(module.existingReading(reading), onTheClock);
}

void TestDayLightSavingsModule::unreadableZoneIsUtc()
{
    // A name QTimeZone cannot resolve is expected to act as UTC: no offset, no bias and never
    // daylight saving.
    DayLightSavingsModule module{QTimeZone("Nowhere/Nothing")};
    QCOMPARE(module.GetTimeZoneHours(), 0.0);
    QCOMPARE(module.GetDaylightBias(), 0);
    QVERIFY(!module.IsDaylightSavingTime(at(2024, 7, 1)));
}

// Only a QCoreApplication is created, since nothing in these tests needs widgets.
QTEST_GUILESS_MAIN(TestDayLightSavingsModule)
#include "tst_daylightsavingsmodule.moc"
