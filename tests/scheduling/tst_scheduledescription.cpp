/*
 * Checks the English sentence that ScheduleDescription::describe builds for a rule and an
 * exceptions group name. The locale is set to English (United Kingdom) for the whole class and
 * reset afterwards. Each row gives the exact expected text, spacing and punctuation included, for
 * every schedule kind, for rules timed by the sun, and for rules that get an empty sentence.
 */
#include "datetext.h"
#include "rulebuilder.h"
#include "scheduledescription.h"

#include <QTest>

// The sentence that tells what a rule does, for every kind, on a system that writes dates as
// day/month/year and times on a 24-hour clock.
class TestScheduleDescription : public QObject
{
    Q_OBJECT

private slots:
    // Dates in the expected text are dd/MM/yyyy with a 24-hour time, which depends on this locale
    // being set before any row runs.
    void initTestCase() { DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // Resets the locale so that later code does not inherit the test's locale.
    void cleanupTestCase() { DateText::resetLocale(); }
    void sentence_data();
    void sentence();
};

void TestScheduleDescription::sentence_data()
{
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("description");
    using R = RuleBuilder;
    const QDate d14March(2026, 3, 14);

    // The expected strings are matched character for character, including the missing space before
    // "- effective" and doubled spaces. Changing the wording breaks these rows.
    QTest::newRow("every 3 days")
        << ScheduleRule(R::fixed(R::at(2026, 3, 14, 19, 30)).everyXDays(3)) << "Holidays"
        << "Every 3 days, except Holidays, at 19:30:00- effective 14/03/2026 19:30:00";
    QTest::newRow("every day") << ScheduleRule(R::fixed(R::at(2026, 3, 14, 7, 0)).everyXDays(1)) << ""
                               << "Every day at 07:00:00- effective 14/03/2026 07:00:00";
    // Sun rules give the offset in "hrs" and "mins", with the minutes part left out when it is
    // zero. They show the effective date without a time.
    QTest::newRow("every weekday before sunset")
        << ScheduleRule(R::sun(d14March, true, QTime(1, 30), true).everyWeekDay()) << ""
        << "Every weekday at 01hrs & 30mins before sunset - effective 14/03/2026";
    QTest::newRow("weekend, no offset")
        << ScheduleRule(R::sun(d14March, true, QTime(0, 0), true).everyWeekEndDay()) << ""
        << "Every Saturday and Sunday at 00hrs before sunset - effective 14/03/2026";
    // The week days are joined with spaces and followed by a trailing space. With no day, "on" is
    // followed directly by the spaces.
    QTest::newRow("weekly") << ScheduleRule(R::fixed(R::at(2026, 3, 2, 7, 0)).everyXWeeks(2, {1, 5})) << ""
                            << "Every 2 week(s) on Monday Friday  at 07:00:00, effective 02/03/2026 07:00:00";
    QTest::newRow("weekly without a day")
        << ScheduleRule(R::fixed(R::at(2026, 3, 2, 7, 0)).everyXWeeks(1, {})) << ""
        << "Every 1 week(s) on  at 07:00:00, effective 02/03/2026 07:00:00";
    QTest::newRow("day 15 after sunrise")
        << ScheduleRule(R::sun(QDate(2026, 1, 1), false, QTime(2, 0)).dayOfEveryXMonths(15, 1)) << "Holidays"
        << "Day 15 of every 1 months, except Holidays, at 02hrs after sunrise , effective 01/01/2026";
    QTest::newRow("last Friday")
        << ScheduleRule(R::fixed(R::at(2026, 1, 1, 18, 0)).weekdayOfEveryXMonths("Last", "Friday", 3)) << ""
        << "The Last Friday of every 3 months at 18:00:00, effective 01/01/2026 18:00:00";
    QTest::newRow("every March 21") << ScheduleRule(
                                           R::fixed(R::at(2026, 3, 21, 6, 0)).dayOfNamedMonth(21, "March"))
                                    << ""
                                    << "Every March 21 at 06:00:00, effective 21/03/2026 06:00:00";
    QTest::newRow("first Monday of September")
        << ScheduleRule(R::fixed(R::at(2026, 9, 1, 8, 0)).weekdayOfNamedMonth("First", "Monday", "September"))
        << ""
        << "The First Monday of September at 08:00:00, effective 01/09/2026 08:00:00";
    // The group name is passed in but does not appear in a one-off sentence.
    QTest::newRow("one-off, group not named")
        << ScheduleRule(R::fixed(R::at(2026, 12, 24, 17, 0))) << "Holidays"
        << "Once only on 24/12/2026 17:00:00 at 17:00:00";

    // A fixed time wins over the sun columns.
    ScheduleRule fixedWithSun = R::fixed(R::at(2026, 12, 24, 17, 0));
    fixedWithSun.Sunset = true;
    fixedWithSun.Before = true;
    QTest::newRow("fixed time with sun columns") << fixedWithSun << ""
                                                 << "Once only on 24/12/2026 17:00:00 at 17:00:00";
    // Two flags: the first in the order daily, weekly, monthly, yearly tells.
    ScheduleRule dailyAndWeekly = R::fixed(R::at(2026, 3, 14, 7, 0)).everyXDays(1).everyXWeeks(1, {1});
    // The rule has both the daily and the weekly fields set, and the sentence is the daily one.
    QTest::newRow("daily before weekly") << dailyAndWeekly << ""
                                         << "Every day at 07:00:00- effective 14/03/2026 07:00:00";

    // Kinds without a sentence.
    QTest::newRow("daily of no kind") << ScheduleRule(R::fixed(R::at(2026, 3, 14, 7, 0)).everyXDays(0)) << ""
                                      << "";
    ScheduleRule monthlyNone = R::fixed(R::at(2026, 3, 14, 7, 0)).dayOfEveryXMonths(0, 1);
    QTest::newRow("monthly of no kind") << monthlyNone << ""
                                        << "";
    ScheduleRule yearlyNone = R::fixed(R::at(2026, 3, 14, 7, 0)).dayOfNamedMonth(0, "March");
    QTest::newRow("yearly of no kind") << yearlyNone << ""
                                       << "";
    // A sun rule whose Hours is an invalid QTime has no offset to print, so describe returns an
    // empty string.
    ScheduleRule noOffset = R::sun(d14March);
    noOffset.Hours = QTime();
    QTest::newRow("sun rule without offset") << noOffset << ""
                                             << "";
}

void TestScheduleDescription::sentence()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QString, group);
    QFETCH(QString, description);
    // describe is static and takes the group's name as text, not its ID.
    QCOMPARE(ScheduleDescription::describe(rule, group), description);
}

QTEST_GUILESS_MAIN(TestScheduleDescription)
#include "tst_scheduledescription.moc"
