/*
 * Checks ScheduleCalculator, which turns a ScheduleRule and a search start into the next
 * occurrence. It uses a SunRiseSunset for sun times and a DayLightSavingsModule for the zone. Each
 * test builds a Site whose sun computation is given only the zone's standard offset, so any
 * daylight-saving shift must come from the calculator. Rules come from RuleBuilder, and init pins
 * a fake clock for every test. Results are checked as local readings, together with the warning
 * text for days without an answer and the order of rows a rebuild of a whole rule list returns.
 */
#include "daylightsavingsmodule.h"
#include "rulebuilder.h"
#include "schedulecalculator.h"
#include "sunrisesunset.h"
#include "tempsite.h"

#include <QSet>
#include <QTest>

// Occurrences with their time of day: fixed times, sun times with offsets, daylight saving in
// both hemispheres, the half-hour shift of Lord Howe Island, and the rebuild of many rules.
class TestScheduleCalculator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sunRelativeTime_data();
    void sunRelativeTime();
    void fixedTimeIgnoresSunAndOffset();
    void occurrenceAtSite_data();
    void occurrenceAtSite();
    void sunTimeIndependentOfTheSearchStart();
    void polarDayOrNight();
    void rebuildKeepsKindOrderAndGoesOnPastBadRules();
    void aboutboxInHeadlessProgram();

private:
    std::unique_ptr<FakeClockGuard> m_clock;
};

namespace {

using R = RuleBuilder;

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    // The same reading RuleBuilder builds, shortened for the data tables.
    return R::at(y, m, d, h, min);
}

// A site: its zone, and the sun computation set up as the engine sets it up.
struct Site
{
    // Only the standard offset reaches the sun computation, so the sun times it returns are
    // standard times; the summer rows below rely on the calculator adding the shift.
    Site(const QByteArray &zone, float latitude, float longitude) : daylight(QTimeZone(zone))
    {
        sun.setLatitude(latitude);
        sun.setLongitude(longitude);
        sun.setTimeZone(float(daylight.GetTimeZoneHours()));
    }

    DayLightSavingsModule daylight;
    SunRiseSunset sun;
};

struct SiteData
{
    const char *zone;
    float latitude;
    float longitude; // positive west
};

// Longitudes follow the sign above: the Australian sites lie east, so theirs are negative, and
// Santiago's is positive.
const SiteData perth{"Australia/Perth", -31.95f, -115.86f};
const SiteData london{"Europe/London", 51.51f, 0.13f};
const SiteData sydney{"Australia/Sydney", -33.87f, -151.21f};
const SiteData lordHowe{"Australia/Lord_Howe", -31.55f, -159.08f};
const SiteData santiago{"America/Santiago", -33.45f, 70.67f};

} // namespace

// Registered so SiteData can be a column of QTest data.
Q_DECLARE_METATYPE(SiteData)

void TestScheduleCalculator::init()
{
    // Pinned for each test and released in cleanup, so no result depends on the real date.
    m_clock = std::make_unique<FakeClockGuard>(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
}

void TestScheduleCalculator::cleanup()
{
    m_clock.reset();
}

// The sun time is given directly here, which is why the site is built at latitude and longitude 0.
// The offset is added, or subtracted when before is set, and daylight saving is then applied if
// the result lies in it, which may move the date. For example, in London on 15 July, 21:40 plus 3
// hours is 00:40 standard time on the 16th, which reads 01:40 in daylight time.
void TestScheduleCalculator::sunRelativeTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("sunTime");
    QTest::addColumn<QTime>("offset");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QDateTime>("expected");

    const QByteArray london("Europe/London");
    const QDate winter(2024, 1, 15);
    const QDate summer(2024, 7, 15);
    QTest::newRow("half an hour before sunrise")
        << london << winter << QTime(6, 5) << QTime(0, 30) << true << at(2024, 1, 15, 5, 35);
    QTest::newRow("no offset") << london << winter << QTime(6, 5) << QTime(0, 0) << false
                               << at(2024, 1, 15, 6, 5);
    QTest::newRow("carried past midnight")
        << london << winter << QTime(21, 40) << QTime(3, 0) << false << at(2024, 1, 16, 0, 40);
    QTest::newRow("carried past midnight in daylight saving")
        << london << summer << QTime(21, 40) << QTime(3, 0) << false << at(2024, 7, 16, 1, 40);
    QTest::newRow("daylight saving carries past midnight")
        << london << summer << QTime(23, 30) << QTime(0, 0) << false << at(2024, 7, 16, 0, 30);
    QTest::newRow("carried back before midnight")
        << london << winter << QTime(2, 0) << QTime(3, 0) << true << at(2024, 1, 14, 23, 0);
    QTest::newRow("half-hour daylight saving")
        << QByteArray("Australia/Lord_Howe") << QDate(2024, 12, 21) << QTime(19, 0) << QTime(0, 0) << false
        << at(2024, 12, 21, 19, 30);
    // London falls back at 02:00 daylight time on 27 October 2024, 01:00 standard time: a sun
    // time moved into the repeated hour is placed by standard time.
    const QDate fallBack(2024, 10, 27);
    QTest::newRow("moved into the repeated hour, after the fall back")
        << london << fallBack << QTime(6, 30) << QTime(5, 0) << true << at(2024, 10, 27, 1, 30);
    QTest::newRow("moved to before the fall back")
        << london << fallBack << QTime(6, 30) << QTime(5, 45) << true << at(2024, 10, 27, 1, 45);
    // On 31 March, 06:30 less 5 hours is 01:30 standard time, already past the 01:00 standard-time
    // jump, so it reads 02:30. Less 6 hours gives 00:30, before the jump, and stays as it is.
    QTest::newRow("moved past the spring jump")
        << london << QDate(2024, 3, 31) << QTime(6, 30) << QTime(5, 0) << true << at(2024, 3, 31, 2, 30);
    QTest::newRow("moved to before the spring jump")
        << london << QDate(2024, 3, 31) << QTime(6, 30) << QTime(6, 0) << true << at(2024, 3, 31, 0, 30);
    // Perth has no daylight saving, so 19:21 plus 1:15 is simply 20:36.
    QTest::newRow("no daylight saving") << QByteArray("Australia/Perth") << QDate(2024, 12, 21)
                                        << QTime(19, 21) << QTime(1, 15) << false << at(2024, 12, 21, 20, 36);
}

void TestScheduleCalculator::sunRelativeTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, sunTime);
    QFETCH(QTime, offset);
    QFETCH(bool, before);
    QFETCH(QDateTime, expected);
    const Site site(zone, 0, 0);
    const ScheduleCalculator calculator(site.sun, site.daylight);
    QCOMPARE(calculator.sunRelativeTime(date, sunTime, offset, before), expected);
}

void TestScheduleCalculator::fixedTimeIgnoresSunAndOffset()
{
    // A fixed-time rule takes its time of day from its start date. StartTime, Hours, Before and
    // Sunset are set to values that would move a sun rule, and must have no effect here.
    const Site site("Europe/London", 51.51f, 0.13f);
    const ScheduleCalculator calculator(site.sun, site.daylight);
    ScheduleRule rule = R::fixed(at(2024, 7, 1, 8, 30)).everyXDays(1);
    rule.StartTime = QTime(8, 30, 45);
    rule.Hours = QTime(2, 0);
    rule.Before = true;
    rule.Sunset = true;
    const auto outcome = calculator.nextOccurrence(rule, ScheduleKind::EveryXDays, at(2024, 7, 15));
    QCOMPARE(outcome.occurrence, at(2024, 7, 15, 8, 30));
}

// Sun times come from the real computation at each site's coordinates. On the day clocks change, a
// sun time jumps by the shift: Sydney's sunset goes from 18:00 to 19:01 on 6 October, Lord Howe's
// moves by half an hour, and Perth's does not move.
void TestScheduleCalculator::occurrenceAtSite_data()
{
    QTest::addColumn<SiteData>("site");
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QDateTime>("day");
    QTest::addColumn<QDateTime>("expected");

    const ScheduleRule sunsets = R::sun(QDate(2024, 1, 1), true).everyXDays(1);
    const ScheduleRule sunrises = R::sun(QDate(2024, 1, 1), false).everyXDays(1);

    // Southern spring: clocks go forward on 6 October 2024 (an hour, half an hour on Lord Howe).
    QTest::newRow("Perth, 5 October") << perth << sunsets << at(2024, 10, 5) << at(2024, 10, 5, 18, 21);
    QTest::newRow("Perth, 6 October") << perth << sunsets << at(2024, 10, 6) << at(2024, 10, 6, 18, 21);
    QTest::newRow("Sydney, 5 October") << sydney << sunsets << at(2024, 10, 5) << at(2024, 10, 5, 18, 0);
    QTest::newRow("Sydney, 6 October") << sydney << sunsets << at(2024, 10, 6) << at(2024, 10, 6, 19, 1);
    QTest::newRow("Lord Howe, 5 October")
        << lordHowe << sunsets << at(2024, 10, 5) << at(2024, 10, 5, 17, 58);
    QTest::newRow("Lord Howe, 6 October")
        << lordHowe << sunsets << at(2024, 10, 6) << at(2024, 10, 6, 18, 28);
    // Southern autumn: back on 7 April 2024.
    QTest::newRow("Sydney, 6 April") << sydney << sunsets << at(2024, 4, 6) << at(2024, 4, 6, 18, 44);
    QTest::newRow("Sydney, 7 April") << sydney << sunsets << at(2024, 4, 7) << at(2024, 4, 7, 17, 42);
    // Northern spring and autumn.
    QTest::newRow("London sunrise, 30 March")
        << london << sunrises << at(2024, 3, 30) << at(2024, 3, 30, 5, 40);
    QTest::newRow("London sunrise, 31 March")
        << london << sunrises << at(2024, 3, 31) << at(2024, 3, 31, 6, 38);
    QTest::newRow("London sunrise, 26 October")
        << london << sunrises << at(2024, 10, 26) << at(2024, 10, 26, 7, 44);
    QTest::newRow("London sunrise, 27 October")
        << london << sunrises << at(2024, 10, 27) << at(2024, 10, 27, 6, 46);

    // Fixed times the clock skips come when the clock moves on; the repeated hour keeps its time.
    const ScheduleRule at0130 = R::fixed(at(2024, 1, 1, 1, 30)).everyXDays(1);
    QTest::newRow("London 01:30, the day before")
        << london << at0130 << at(2024, 3, 30) << at(2024, 3, 30, 1, 30);
    QTest::newRow("London 01:30, skipped") << london << at0130 << at(2024, 3, 31) << at(2024, 3, 31, 2, 30);
    QTest::newRow("London 01:30, repeated")
        << london << at0130 << at(2024, 10, 27) << at(2024, 10, 27, 1, 30);
    QTest::newRow("Lord Howe 02:15, skipped")
        << lordHowe << ScheduleRule(R::fixed(at(2024, 1, 1, 2, 15)).everyXDays(1)) << at(2024, 10, 6)
        << at(2024, 10, 6, 2, 45);
    QTest::newRow("Santiago midnight, skipped")
        << santiago << ScheduleRule(R::fixed(at(2024, 1, 1)).everyWeekDay()) << at(2024, 9, 7)
        << at(2024, 9, 9);

    // A sun time moved past midnight by its offset falls on the next or the previous date.
    // In Perth sunset on Sunday 22 December 2024 is at 19:22 and sunrise on the 21st at 05:08.
    const ScheduleRule sundaysLate = R::sun(QDate(2024, 1, 1), true, QTime(5, 0)).everyXWeeks(1, {7});
    QTest::newRow("Sunday's occurrence, searched that Sunday")
        << perth << sundaysLate << at(2024, 12, 22) << at(2024, 12, 23, 0, 22);
    QTest::newRow("Sunday's occurrence, searched on Monday")
        << perth << sundaysLate << at(2024, 12, 23) << at(2024, 12, 23, 0, 22);
    QTest::newRow("Sunday's occurrence, searched on Tuesday")
        << perth << sundaysLate << at(2024, 12, 24) << at(2024, 12, 30, 0, 24);
    // A one-off dated the 22nd still yields its moment when searched from the 23rd, because the
    // moment itself falls on the 23rd.
    QTest::newRow("yesterday's one-off, searched today")
        << perth << ScheduleRule(R::sun(QDate(2024, 12, 22), true, QTime(5, 0))) << at(2024, 12, 23)
        << at(2024, 12, 23, 0, 22);
    // Sunrise less 6 hours: the search on the 21st returns 23:09 that evening, which is the 22nd's
    // 05:09 sunrise carried back across midnight.
    const ScheduleRule dailyEarly = R::sun(QDate(2024, 1, 1), false, QTime(6, 0), true).everyXDays(1);
    QTest::newRow("carried back: tomorrow's sunrise")
        << perth << dailyEarly << at(2024, 12, 21) << at(2024, 12, 21, 23, 9);
}

void TestScheduleCalculator::occurrenceAtSite()
{
    QFETCH(SiteData, site);
    QFETCH(ScheduleRule, rule);
    QFETCH(QDateTime, day);
    QFETCH(QDateTime, expected);
    const Site place(site.zone, site.latitude, site.longitude);
    const ScheduleCalculator calculator(place.sun, place.daylight);
    const auto outcome = calculator.nextOccurrence(rule, R::kindOf(rule), day);
    QCOMPARE(outcome.occurrence, expected);
    // Every row has a real answer, so any warning fails the row and its text is printed.
    QVERIFY2(outcome.warning.isEmpty(), qPrintable(outcome.warning));
}

// The sun time of a date is the same wherever the search began and whatever time of day the
// rule's start date carries.
void TestScheduleCalculator::sunTimeIndependentOfTheSearchStart()
{
    const Site place(london.zone, london.latitude, london.longitude);
    const ScheduleCalculator calculator(place.sun, place.daylight);
    for (const bool daily : {false, true}) {
        ScheduleRule rule = R::sun(QDate(2024, 10, 10), true);
        if (daily)
            rule = R::sun(QDate(2024, 10, 10), true).everyXDays(1);
        rule.StartDate = at(2024, 10, 10, 23, 30);
        QSet<QDateTime> found;
        for (const QDateTime &from : {at(2024, 10, 10), at(2024, 10, 9), at(2024, 10, 3, 12, 0)}) {
            const auto outcome = calculator.nextOccurrence(rule, R::kindOf(rule), from);
            QCOMPARE(outcome.occurrence.date(), QDate(2024, 10, 10));
            found.insert(outcome.occurrence);
        }
        // A single distinct value means all three searches agreed exactly, for both the one-off
        // and the daily rule.
        QCOMPARE(found.size(), 1);
    }
}

void TestScheduleCalculator::polarDayOrNight()
{
    // At 78 degrees north there is no sunrise at midsummer. The occurrence is expected to be
    // invalid, with a warning that mentions polar, rather than a wrong time.
    const Site longyearbyen("Arctic/Longyearbyen", 78.22f, -15.63f);
    const ScheduleCalculator calculator(longyearbyen.sun, longyearbyen.daylight);
    const ScheduleRule rule = R::sun(QDate(2024, 1, 1), false).everyXDays(1);
    const auto midsummer = calculator.nextOccurrence(rule, ScheduleKind::EveryXDays, at(2024, 6, 21));
    QVERIFY(!midsummer.occurrence.isValid());
    QVERIFY2(midsummer.warning.contains(QLatin1String("polar")), qPrintable(midsummer.warning));
    // In spring the sun rises again.
    const auto spring = calculator.nextOccurrence(rule, ScheduleKind::EveryXDays, at(2024, 3, 20));
    QCOMPARE(spring.occurrence.date(), QDate(2024, 3, 20));
    QVERIFY(spring.warning.isEmpty());
}

// Rows come grouped by kind rather than in list or time order: the one-off, then every-x-days,
// then every-weekday, then weekend-day, then the named-month day. The rule with two kind flags
// gives one row for each kind, the disabled rule still gets its row, and the group-dates rule with
// no group dates gives none. Each rule that can never occur adds a warning without stopping the
// others. Rule 6 falls on 4 May because that is 124 days after 1 January, an even number, and 4
// May is also a Saturday.
void TestScheduleCalculator::rebuildKeepsKindOrderAndGoesOnPastBadRules()
{
    const Site site(perth.zone, perth.latitude, perth.longitude);
    const ScheduleCalculator calculator(site.sun, site.daylight);
    ScheduleRule disabled = R::fixed(at(2024, 1, 1, 6)).id(5).everyWeekDay();
    disabled.Disabled = true;
    ScheduleRule twoKinds = R::fixed(at(2024, 1, 1, 7)).id(6).everyXDays(2);
    twoKinds.D3_EveryWeekEndDay = true;
    const QList<ScheduleRule> rules = {
        R::fixed(at(2024, 1, 1, 9)).id(1).dayOfNamedMonth(25, "December"),
        R::fixed(at(2024, 1, 1, 8)).id(2).everyXDays(-1), // can never occur
        R::fixed(at(2024, 5, 6, 10)).id(3),               // one-off
        R::fixed(at(2024, 5, 6, 11)).id(4).groupDates(2), // no dates of groups given: no row at all
        disabled,
        twoKinds,
        R::fixed(at(2024, 1, 1, 12)).id(7).weekdayOfEveryXMonths("First", "Monday", 0), // never
    };
    const ScheduleRebuild rebuild = calculator.CalcNextDateTimeforThisSchedule(rules, at(2024, 5, 4));

    QList<int> ids;
    for (const ScheduleOccurrence &o : rebuild.occurrences)
        ids << o.Scheduler_ID;
    QCOMPARE(ids, (QList<int>{3, 6, 5, 6, 1}));
    QCOMPARE(rebuild.occurrences.at(0).StartDateTime, at(2024, 5, 6, 10));
    QCOMPARE(rebuild.occurrences.at(1).StartDateTime, at(2024, 5, 4, 7));
    QCOMPARE(rebuild.occurrences.at(3).StartDateTime, at(2024, 5, 4, 7));
    QCOMPARE(rebuild.occurrences.at(4).StartDateTime, at(2024, 12, 25, 9));
    QCOMPARE(rebuild.warnings.size(), 2);
    QCOMPARE(rebuild.warnings.at(0).Scheduler_ID, 2);
    QCOMPARE(rebuild.warnings.at(1).Scheduler_ID, 7);

    // The same rebuild again gives the same rows.
    QCOMPARE(calculator.CalcNextDateTimeforThisSchedule(rules, at(2024, 5, 4)).occurrences.size(), 5);
}

void TestScheduleCalculator::aboutboxInHeadlessProgram()
{
    // Without a QApplication the About window is not shown, and nothing fails.
    SunRiseSunset sun;
    sun.aboutbox();
    // After aboutbox the object must still work: a sunrise is computed with its default settings.
    QCOMPARE(sun.GetSunrise(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), QTime(5, 59));
}

// GUI-less main, so no QApplication exists, which the aboutbox test depends on.
QTEST_GUILESS_MAIN(TestScheduleCalculator)
#include "tst_schedulecalculator.moc"
