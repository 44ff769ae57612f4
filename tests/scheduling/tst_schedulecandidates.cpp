/*
 * Tests how ScheduleCandidates picks the next occurrence of a ScheduleRule at or after a search
 * moment, for one-off rules, group dates, day, week, month and year intervals. Rules are built
 * with RuleBuilder. The candidates object is built from two lookups: one answers whether a date is
 * an exception in a group, and the other lists the dates of a group. The object's next() is given
 * the rule's kind, the rule and the moment, and returns a candidate day with an optional warning.
 * Further slots check the warnings for rules that can never occur, the bound on a search that
 * refuses every date, and the weekdayOfMonth helper.
 */
#include "rulebuilder.h"
#include "schedulecandidates.h"

#include <QTest>

// The day each kind of rule occurs on next, for a search moment. Exceptions group 7 lists the
// dates of the row's `exceptions` column.
class TestScheduleCandidates : public QObject
{
    Q_OBJECT

private slots:
    void nextDay_data();
    void nextDay();
    void ruleThatCannotOccur_data();
    void ruleThatCannotOccur();
    void everyKindEndsWhenEveryDateIsRefused_data();
    void everyKindEndsWhenEveryDateIsRefused();
    void unreadableExceptionsGroup();
    void ruleWithoutGroupIsNeverLookedUp();
    void weekdayOfMonth_data();
    void weekdayOfMonth();
};

namespace {

using R = RuleBuilder;

QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    // Rows stay short by using this in place of the builder's own `at`; hour and minute default to
    // midnight.
    return R::at(y, m, d, h, min);
}

// Group 3 holds the dates 3, 6 and 10 May 2024 for the rules on a group of dates.
ScheduleCandidates candidatesExcepting(const QList<QDate> &dates)
{
    // The exception lookup says true only for group 7 dates in the row's list, and false for every
    // other date and group. It never returns an empty optional, so these rows never reach the
    // unreadable-group warning. The group lookup gives an empty list for any group other than 3,
    // which is why a rule on group 5 finds nothing.
    return ScheduleCandidates(
        [dates](int group, const QDate &date) -> std::optional<bool> { return group == 7 && dates.contains(date); },
        [](int group) -> std::optional<QList<QDate>> {
            if (group != 3)
                return QList<QDate>();
            return QList<QDate>{QDate(2024, 5, 3), QDate(2024, 5, 6), QDate(2024, 5, 10)};
        });
}

} // namespace

void TestScheduleCandidates::nextDay_data()
{
    // The rule is given the row's search moment and exception dates, and its result is compared
    // with `expected`.
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QDateTime>("day");
    QTest::addColumn<QList<QDate>>("exceptions");
    QTest::addColumn<QDateTime>("expected"); // invalid: no occurrence

    // `none` is the empty exception list, and the default QDateTime `noRow` is invalid, which is
    // how a row says no occurrence is expected.
    const QList<QDate> none;
    const QDateTime noRow;

    // One-off rules: the start date is the occurrence while the search moment has not passed it.
    const ScheduleRule oneOff = R::fixed(at(2024, 5, 6, 8));
    // From midnight the 08:00 start still lies ahead. From 10:00 on the same day it has passed, so
    // a one-off has nothing left.
    QTest::newRow("one-off, today from midnight") << oneOff << at(2024, 5, 6) << none << at(2024, 5, 6, 8);
    QTest::newRow("one-off, today from 10:00") << oneOff << at(2024, 5, 6, 10) << none << noRow;
    QTest::newRow("one-off, from tomorrow") << oneOff << at(2024, 5, 7) << none << noRow;
    QTest::newRow("one-off, ten days ahead") << oneOff << at(2024, 4, 26) << none << at(2024, 5, 6, 8);

    // Rules on a group of dates: the group's dates from the start date on, at the rule's time.
    const ScheduleRule onGroup = R::fixed(at(2024, 5, 4, 8)).groupDates(3);
    // Group 3's 3 May lies before the 4 May start, so the first date kept is 6 May. Once 6 May
    // 08:00 has passed at 10:00, 10 May is next. From 11 May none of 3, 6 or 10 remains.
    QTest::newRow("group, from before the start") << onGroup << at(2024, 5, 1) << none << at(2024, 5, 6, 8);
    QTest::newRow("group, on a date of the group") << onGroup << at(2024, 5, 6) << none << at(2024, 5, 6, 8);
    QTest::newRow("group, its time passed") << onGroup << at(2024, 5, 6, 10) << none << at(2024, 5, 10, 8);
    QTest::newRow("group, past its last date") << onGroup << at(2024, 5, 11) << none << noRow;
    QTest::newRow("group without dates") << ScheduleRule(R::fixed(at(2024, 5, 4, 8)).groupDates(5))
                                         << at(2024, 5, 1) << none << noRow;

    // Every 3 days from Monday 6 May 2024.
    const ScheduleRule every3 = R::fixed(at(2024, 5, 6, 8)).everyXDays(3).exceptions(7);
    // Occurrences fall on 6, 9, 12 and 15 May. From 10 May the next is 12 May. When 12 May is an
    // exception the search steps one more interval to 15 May.
    QTest::newRow("every 3 days, on an occurrence") << every3 << at(2024, 5, 9) << none << at(2024, 5, 9, 8);
    QTest::newRow("every 3 days, between") << every3 << at(2024, 5, 10) << none << at(2024, 5, 12, 8);
    QTest::newRow("every 3 days, before the start") << every3 << at(2024, 5, 1) << none << at(2024, 5, 6, 8);
    QTest::newRow("every 3 days, 12 May an exception")
        << every3 << at(2024, 5, 10) << QList<QDate>{QDate(2024, 5, 12)} << at(2024, 5, 15, 8);
    const ScheduleRule every2 = R::fixed(at(2024, 5, 4, 8, 30)).everyXDays(2);
    // From 4 May the two-day steps give 6 May and 8 May. 6 May 08:30 has passed by 10:00, so 8 May
    // 08:30 is expected.
    QTest::newRow("every 2 days, time passed")
        << every2 << at(2024, 5, 6, 10) << none << at(2024, 5, 8, 8, 30);
    QTest::newRow("every 2 days, on the start date")
        << every2 << at(2024, 5, 4, 10) << none << at(2024, 5, 4, 10);

    // Monday to Friday.
    const ScheduleRule weekdays = R::fixed(at(2024, 1, 1, 7)).everyWeekDay().exceptions(7);
    // 11 May 2024 is a Saturday, so Monday 13 May is the first weekday. These rows expect the date
    // at midnight, not at the rule's 07:00.
    QTest::newRow("weekday, from a Saturday") << weekdays << at(2024, 5, 11) << none << at(2024, 5, 13);
    QTest::newRow("weekday, Monday an exception")
        << weekdays << at(2024, 5, 11) << QList<QDate>{QDate(2024, 5, 13)} << at(2024, 5, 14);
    // Friday 10 May is refused, so the search passes the weekend to Monday 13 May.
    QTest::newRow("weekday, Friday an exception")
        << weekdays << at(2024, 5, 10) << QList<QDate>{QDate(2024, 5, 10)} << at(2024, 5, 13);
    QTest::newRow("weekday, start on a Sunday") << ScheduleRule(R::fixed(at(2024, 5, 12, 7)).everyWeekDay())
                                                << at(2024, 5, 1) << none << at(2024, 5, 13);

    // Saturday and Sunday.
    const ScheduleRule weekend = R::fixed(at(2024, 5, 1, 9)).everyWeekEndDay().exceptions(7);
    // The start, 1 May, is a Wednesday, so the first weekend day is Saturday 4 May. With both 11
    // and 12 May refused, the next Saturday, 18 May, is taken.
    QTest::newRow("weekend, from the start Wednesday") << weekend << at(2024, 5, 1) << none << at(2024, 5, 4);
    QTest::newRow("weekend, from a later Saturday") << weekend << at(2024, 5, 11) << none << at(2024, 5, 11);
    QTest::newRow("weekend, Saturday an exception")
        << weekend << at(2024, 5, 11) << QList<QDate>{QDate(2024, 5, 11)} << at(2024, 5, 12);
    QTest::newRow("weekend, both days exceptions")
        << weekend << at(2024, 5, 11) << QList<QDate>{QDate(2024, 5, 11), QDate(2024, 5, 12)}
        << at(2024, 5, 18);
    // A start date on a Saturday is the first occurrence, whatever the time of the search.
    const ScheduleRule weekendFromSaturday = R::fixed(at(2024, 5, 4, 8, 30)).everyWeekEndDay();
    QTest::newRow("weekend from Saturday, searched that day")
        << weekendFromSaturday << at(2024, 5, 4) << none << at(2024, 5, 4);
    QTest::newRow("weekend from Saturday, searched before")
        << weekendFromSaturday << at(2024, 5, 1) << none << at(2024, 5, 4);
    QTest::newRow("weekend from Saturday, searched at 07:00")
        << weekendFromSaturday << at(2024, 5, 4, 7) << none << at(2024, 5, 4, 7);
    QTest::newRow("weekend from Saturday, searched at 10:00")
        << weekendFromSaturday << at(2024, 5, 4, 10) << none << at(2024, 5, 4, 10);
    QTest::newRow("weekend from Saturday, the Sunday after")
        << weekendFromSaturday << at(2024, 5, 5) << none << at(2024, 5, 5);

    // Every 2 weeks on Monday and Thursday at 18:00 from Wednesday 3 January 2024.
    const ScheduleRule fortnightly = R::fixed(at(2024, 1, 3, 18)).everyXWeeks(2, {1, 4}).exceptions(7);
    // The week holding the start, Monday 1 January, counts as week 0, so weeks 0, 2, 4 and so on
    // are rule weeks. 15 to 21 January is week 2, with Monday 15 and Thursday 18. Week 3, from 22
    // January, is skipped, so from 22 January or after 18 January 18:00 the next is Monday 29
    // January.
    QTest::newRow("weekly, Thursday of the week")
        << fortnightly << at(2024, 1, 18) << none << at(2024, 1, 18);
    QTest::newRow("weekly, both days passed")
        << fortnightly << at(2024, 1, 18, 19) << none << at(2024, 1, 29);
    QTest::newRow("weekly, skipped week") << fortnightly << at(2024, 1, 22) << none << at(2024, 1, 29);
    // The Monday of week 0 lies before the 3 January start, so the first occurrence is Thursday 4
    // January.
    QTest::newRow("weekly, before the start day") << fortnightly << at(2024, 1, 1) << none << at(2024, 1, 4);
    QTest::newRow("weekly, Thursday an exception")
        << fortnightly << at(2024, 1, 18) << QList<QDate>{QDate(2024, 1, 18)} << at(2024, 1, 29);
    // 1 January 2024 to 2 June 2025 is 518 days, which is 74 weeks. That week is even, so Monday 2
    // June occurs. The following week is 75 and odd, so 9 June moves on to Monday 16 June.
    QTest::newRow("weekly, 74 weeks on") << fortnightly << at(2025, 6, 2) << none << at(2025, 6, 2);
    QTest::newRow("weekly, 75 weeks on") << fortnightly << at(2025, 6, 9) << none << at(2025, 6, 16);
    const ScheduleRule sundays = R::sun(QDate(2024, 1, 1)).everyXWeeks(1, {7});
    // 14 January 2024 is a Sunday. At its midnight the candidate equals the search moment and is
    // taken. From 08:00 the same Sunday is no longer offered, and the next week's 21 January is.
    QTest::newRow("weekly sun rule, candidate equal to the search")
        << sundays << at(2024, 1, 14) << none << at(2024, 1, 14);
    QTest::newRow("weekly sun rule, searched at 08:00")
        << sundays << at(2024, 1, 14, 8) << none << at(2024, 1, 21);
    QTest::newRow("Mondays every week from a Wednesday")
        << ScheduleRule(R::fixed(at(2024, 1, 3, 9)).everyXWeeks(1, {1})) << at(2024, 1, 1) << none
        << at(2024, 1, 8);
    // With every week, Monday 8 January is the first Monday after the Wednesday start. With every
    // 2 weeks, 8 January falls in odd week 1, so Monday 15 January in week 2 is expected.
    QTest::newRow("Mondays every 2 weeks from a Wednesday")
        << ScheduleRule(R::fixed(at(2024, 1, 3, 9)).everyXWeeks(2, {1})) << at(2024, 1, 1) << none
        << at(2024, 1, 15);

    // Day 15 of every 2 months from Wednesday 10 January 2024 08:00: February, April, June ...
    const ScheduleRule day15 = R::fixed(at(2024, 1, 10, 8)).dayOfEveryXMonths(15, 2).exceptions(7);
    // The rule months are February, April, June and so on. From 16 February, day 15 of February
    // has passed, so 15 April is next. The same happens when 15 February is refused.
    QTest::newRow("day 15, before the start") << day15 << at(2024, 1, 5) << none << at(2024, 2, 15, 8);
    QTest::newRow("day 15, in a rule month") << day15 << at(2024, 2, 1) << none << at(2024, 2, 15);
    QTest::newRow("day 15, day passed") << day15 << at(2024, 2, 16) << none << at(2024, 4, 15);
    QTest::newRow("day 15, 15 February an exception")
        << day15 << at(2024, 2, 1) << QList<QDate>{QDate(2024, 2, 15)} << at(2024, 4, 15);
    QTest::newRow("day 15, every month")
        << ScheduleRule(R::fixed(at(2024, 1, 10, 8)).dayOfEveryXMonths(15, 1)) << at(2024, 1, 5) << none
        << at(2024, 1, 15, 8);
    QTest::newRow("day 15, every -2 months counts as 2")
        << ScheduleRule(R::fixed(at(2024, 1, 10, 8)).dayOfEveryXMonths(15, -2)) << at(2024, 1, 5) << none
        << at(2024, 2, 15, 8);
    // April has only 30 days, so a day-31 rule searched from 1 April passes to 31 May.
    QTest::newRow("day 31 passes over April")
        << ScheduleRule(R::fixed(at(2024, 1, 1, 8)).dayOfEveryXMonths(31, 1)) << at(2024, 4, 1) << none
        << at(2024, 5, 31);
    // Every 12 months from January 2023 the rule month is February. February 2023 has no 29th, so
    // the first day 29 is 29 February 2024.
    QTest::newRow("day 29 of the Februaries")
        << ScheduleRule(R::fixed(at(2023, 1, 10, 8)).dayOfEveryXMonths(29, 12)) << at(2023, 3, 1) << none
        << at(2024, 2, 29);

    // The second Tuesday of every 3 months from Tuesday 20 February 2024 08:00.
    const ScheduleRule secondTuesday =
        R::fixed(at(2024, 2, 20, 8)).weekdayOfEveryXMonths("Second", "Tuesday", 3).exceptions(7);
    // The rule months are February, May and August. 1 May 2024 is a Wednesday, so the Tuesdays are
    // 7 and 14 May and the second is 14 May. In August, which starts on a Thursday, the second
    // Tuesday is 13 August.
    QTest::newRow("second Tuesday, in a rule month")
        << secondTuesday << at(2024, 5, 1) << none << at(2024, 5, 14, 8);
    QTest::newRow("second Tuesday, passed") << secondTuesday << at(2024, 5, 20) << none << at(2024, 8, 13);
    QTest::newRow("second Tuesday, not a rule month") << secondTuesday << at(2024, 6, 1) << none << noRow;
    QTest::newRow("second Tuesday, 14 May an exception")
        << secondTuesday << at(2024, 5, 1) << QList<QDate>{QDate(2024, 5, 14)} << at(2024, 8, 13);
    const ScheduleRule lastFriday = R::fixed(at(2024, 1, 1, 17)).weekdayOfEveryXMonths("Last", "Friday", 1);
    // May 2024 has Fridays on 3, 10, 17, 24 and 31, so the last is the fifth. June starts on a
    // Saturday and its last Friday is the fourth, 28 June.
    QTest::newRow("last Friday, five Fridays") << lastFriday << at(2024, 5, 1) << none << at(2024, 5, 31, 17);
    QTest::newRow("last Friday, four Fridays") << lastFriday << at(2024, 6, 1) << none << at(2024, 6, 28, 17);
    // A candidate equal to the search moment is taken; none lies before the start date.
    QTest::newRow("first Monday, equal to the search")
        << ScheduleRule(R::sun(QDate(2024, 2, 5)).weekdayOfEveryXMonths("First", "Monday", 1))
        << at(2024, 2, 5) << none << at(2024, 2, 5);
    // The first Monday of February, 5 February, lies before the 20 February start, so the first
    // Monday of March, 4 March, is taken.
    QTest::newRow("first Monday, before the start date")
        << ScheduleRule(R::fixed(at(2024, 2, 20, 8)).weekdayOfEveryXMonths("First", "Monday", 1))
        << at(2024, 2, 1) << none << at(2024, 3, 4);

    // Every 25 December at 18:00 from 1 January 2024.
    const ScheduleRule christmas = R::fixed(at(2024, 1, 1, 18)).dayOfNamedMonth(25, "December").exceptions(7);
    // From 19:00 on 25 December the day's 18:00 has passed, so the search moves a year on. A
    // refused 25 December does the same.
    QTest::newRow("25 December, from 1 December")
        << christmas << at(2024, 12, 1) << none << at(2024, 12, 25, 18);
    QTest::newRow("25 December, from its midnight")
        << christmas << at(2024, 12, 25) << none << at(2024, 12, 25, 18);
    QTest::newRow("25 December, from 19:00")
        << christmas << at(2024, 12, 25, 19) << none << at(2025, 12, 25, 18);
    QTest::newRow("25 December, from 26 December")
        << christmas << at(2024, 12, 26) << none << at(2025, 12, 25, 18);
    QTest::newRow("25 December, an exception")
        << christmas << at(2024, 12, 1) << QList<QDate>{QDate(2024, 12, 25)} << at(2025, 12, 25, 18);
    // Searching from December 2024 still gives nothing before the 1 June 2025 start, so 25
    // December 2025 is the first.
    QTest::newRow("25 December, start date ahead")
        << ScheduleRule(R::fixed(at(2025, 6, 1, 18)).dayOfNamedMonth(25, "December")) << at(2024, 12, 1)
        << none << at(2025, 12, 25, 18);
    QTest::newRow("25 December by the sun, equal to the search")
        << ScheduleRule(R::sun(QDate(2024, 1, 1)).dayOfNamedMonth(25, "December")) << at(2024, 12, 25) << none
        << at(2024, 12, 25);
    const ScheduleRule leapDay = R::fixed(at(2024, 1, 1, 7)).dayOfNamedMonth(29, "February");
    // The rows expect 29 February 2024 in a leap year. After it they expect 28 February 2025, and
    // none when the search starts in the common year 2025.
    QTest::newRow("29 February, in a leap year") << leapDay << at(2024, 1, 1) << none << at(2024, 2, 29, 7);
    QTest::newRow("29 February, passed") << leapDay << at(2024, 3, 1) << none << at(2025, 2, 28, 7);
    QTest::newRow("29 February, common year") << leapDay << at(2025, 1, 1) << none << noRow;

    // A weekday of a named month every year, from 1 January 2024 09:00.
    const ScheduleRule lastMondayOfMay =
        R::fixed(at(2024, 1, 1, 9)).weekdayOfNamedMonth("Last", "Monday", "May");
    // The last Monday of May is 27 May in 2024 and 26 May in 2025.
    QTest::newRow("last Monday of May") << lastMondayOfMay << at(2024, 5, 1) << none << at(2024, 5, 27, 9);
    QTest::newRow("last Monday of May, passed at 10:00")
        << lastMondayOfMay << at(2024, 5, 27, 10) << none << at(2025, 5, 26, 9);
    QTest::newRow("last Monday of May, next day")
        << lastMondayOfMay << at(2024, 5, 28) << none << at(2025, 5, 26, 9);
    // Builds a yearly weekday rule from 1 January 2024 09:00 with exceptions group 7, so only the
    // month, weekday and ordinal differ between rows.
    const auto yearly = [](const char *ordinal, const char *weekday, const char *month) {
        return ScheduleRule(
            R::fixed(at(2024, 1, 1, 9)).weekdayOfNamedMonth(ordinal, weekday, month).exceptions(7));
    };
    QTest::newRow("first Sunday of March")
        << yearly("First", "Sunday", "March") << at(2024, 1, 1) << none << at(2024, 3, 3, 9);
    QTest::newRow("fourth Thursday of November")
        << yearly("Fourth", "Thursday", "November") << at(2024, 1, 1) << none << at(2024, 11, 28, 9);
    QTest::newRow("last Sunday of March")
        << yearly("Last", "Sunday", "March") << at(2024, 1, 1) << none << at(2024, 3, 31, 9);
    QTest::newRow("last Sunday of October")
        << yearly("Last", "Sunday", "October") << at(2024, 1, 1) << none << at(2024, 10, 27, 9);
    // The second Tuesday of June 2024 is 11 June. When it is refused, the search moves to 10 June
    // 2025, the second Tuesday of a June that starts on a Sunday.
    QTest::newRow("second Tuesday of June, an exception")
        << yearly("Second", "Tuesday", "June") << at(2024, 1, 1) << QList<QDate>{QDate(2024, 6, 11)}
        << at(2025, 6, 10, 9);
}

void TestScheduleCandidates::nextDay()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QDateTime, day);
    QFETCH(QList<QDate>, exceptions);
    QFETCH(QDateTime, expected);

    // The kind is taken from the rule with kindOf, so each row tests the kind that its builder
    // calls chose.
    const ScheduleCandidate c = candidatesExcepting(exceptions).next(R::kindOf(rule), rule, day);
    QCOMPARE(c.day, expected);
    // Every row is a rule that can occur, so any warning fails the row and is printed as the
    // failure message.
    QVERIFY2(c.warning.isEmpty(), qPrintable(c.warning));
}

void TestScheduleCandidates::ruleThatCannotOccur_data()
{
    // `reason` is a fragment that the warning must contain, so the rest of the text may change.
    QTest::addColumn<ScheduleRule>("rule");
    QTest::addColumn<QString>("reason");

    const QDateTime start = at(2024, 4, 10, 8);
    QTest::newRow("every -2 days") << ScheduleRule(R::fixed(start).everyXDays(-2)) << "interval of -2 days";
    QTest::newRow("weekly without a day") << ScheduleRule(R::fixed(start).everyXWeeks(1, {})) << "no weekday";
    QTest::newRow("every -1 weeks") << ScheduleRule(R::fixed(start).everyXWeeks(-1, {1}))
                                    << "interval of -1 weeks";
    // Every 12 months from March the rule month is always April, which never has a 31st.
    QTest::newRow("day 31 of the Aprils") // the first rule month is the one after the start month
        << ScheduleRule(R::fixed(at(2024, 3, 10, 8)).dayOfEveryXMonths(31, 12)) << "day 31 never falls";
    QTest::newRow("day 30 of the Februaries")
        << ScheduleRule(R::fixed(at(2024, 1, 10, 8)).dayOfEveryXMonths(30, 12)) << "day 30 never falls";
    QTest::newRow("day 32") << ScheduleRule(R::fixed(start).dayOfEveryXMonths(32, 1)) << "day 32 is no day";
    // The rule months are February 2023, 2027, 2031 and so on. Each of these years leaves
    // remainder 3 on division by 4, so none of them is a leap year. The search runs out rather
    // than warning about the day itself.
    QTest::newRow("day 29 of the Februaries of common years")
        << ScheduleRule(R::fixed(at(2023, 1, 10, 8)).dayOfEveryXMonths(29, 48)) << "no occurrence found";
    QTest::newRow("weekday every 0 months")
        << ScheduleRule(R::fixed(start).weekdayOfEveryXMonths("First", "Monday", 0))
        << "interval of 0 months";
    // Weekday names are matched in English with an initial capital, so both "lundi" and "monday"
    // are refused.
    QTest::newRow("weekday not in English")
        << ScheduleRule(R::fixed(start).weekdayOfEveryXMonths("First", "lundi", 1))
        << "\"lundi\" is no weekday";
    QTest::newRow("weekday in lower case")
        << ScheduleRule(R::fixed(start).weekdayOfNamedMonth("First", "monday", "May"))
        << "\"monday\" is no weekday";
    QTest::newRow("31 April") << ScheduleRule(R::fixed(start).dayOfNamedMonth(31, "April"))
                              << "day 31 of April";
    QTest::newRow("no month") << ScheduleRule(R::fixed(start).dayOfNamedMonth(3, "Maytember"))
                              << "is no month";
    QTest::newRow("weekday of no month")
        << ScheduleRule(R::fixed(start).weekdayOfNamedMonth("Last", "Friday", "")) << "is no month";
}

void TestScheduleCandidates::ruleThatCannotOccur()
{
    QFETCH(ScheduleRule, rule);
    QFETCH(QString, reason);
    // Built with no lookups: these rules must fail on their own fields before any group is
    // consulted.
    const ScheduleCandidate c = ScheduleCandidates().next(R::kindOf(rule), rule, at(2024, 4, 1));
    // The rule must both find nothing and say why; an empty result without a warning fails.
    QVERIFY(!c.found());
    QVERIFY2(c.warning.contains(reason), qPrintable(c.warning));
}

void TestScheduleCandidates::everyKindEndsWhenEveryDateIsRefused_data()
{
    QTest::addColumn<ScheduleRule>("rule");
    const QDateTime start = at(2024, 4, 10, 8);
    QTest::newRow("every X days") << ScheduleRule(R::fixed(start).everyXDays(1));
    QTest::newRow("weekdays") << ScheduleRule(R::fixed(start).everyWeekDay());
    QTest::newRow("weekends") << ScheduleRule(R::fixed(start).everyWeekEndDay());
    QTest::newRow("weekly") << ScheduleRule(R::fixed(start).everyXWeeks(1, {1, 2, 3}));
    QTest::newRow("monthly day") << ScheduleRule(R::fixed(start).dayOfEveryXMonths(3, 1));
    QTest::newRow("monthly weekday") << ScheduleRule(
        R::fixed(start).weekdayOfEveryXMonths("Last", "Sunday", 1));
    QTest::newRow("yearly day") << ScheduleRule(R::fixed(start).dayOfNamedMonth(3, "May"));
    QTest::newRow("yearly weekday") << ScheduleRule(
        R::fixed(start).weekdayOfNamedMonth("First", "Monday", "May"));
}

void TestScheduleCandidates::everyKindEndsWhenEveryDateIsRefused()
{
    // A lookup that refuses every date (a broken group) must not keep the search going for ever.
    QFETCH(ScheduleRule, rule);
    // The builders in these rows set no exceptions group, so the group is set on the field here.
    // Without it the lookup would never be asked.
    rule.ExceptionsGroup_ID = 7;
    int asked = 0;
    // The lookup refuses every date and counts how often it is asked.
    const ScheduleCandidates candidates([&asked](int, const QDate &) -> std::optional<bool> {
        ++asked;
        return true;
    });
    const ScheduleCandidate c = candidates.next(R::kindOf(rule), rule, at(2024, 4, 1));
    QVERIFY(!c.found());
    QVERIFY2(c.warning.contains(QLatin1String("no occurrence found")), qPrintable(c.warning));
    // The count bounds the search: at most seven lookups per step of the search limit, for every
    // kind.
    QVERIFY(asked <= ScheduleCandidates::SearchLimit * 7);
}

void TestScheduleCandidates::unreadableExceptionsGroup()
{
    const ScheduleRule rule = R::fixed(at(2024, 4, 10, 8)).everyWeekDay().exceptions(9);
    // An empty optional from the lookup means the group could not be read. The search then stops
    // with a warning naming group 9 and returns no day.
    const ScheduleCandidates candidates([](int, const QDate &) { return std::optional<bool>(); });
    const ScheduleCandidate c = candidates.next(ScheduleKind::EveryWeekDay, rule, at(2024, 4, 10));
    QVERIFY(!c.found());
    QVERIFY2(c.warning.contains(QLatin1String("exceptions group 9 could not be read")),
             qPrintable(c.warning));
}

void TestScheduleCandidates::ruleWithoutGroupIsNeverLookedUp()
{
    bool asked = false;
    const ScheduleCandidates candidates([&asked](int, const QDate &) -> std::optional<bool> {
        asked = true;
        return true;
    });
    const ScheduleRule rule = R::fixed(at(2024, 4, 10, 8)).everyXDays(1);
    // A daily rule from 10 April 08:00, searched on 12 April, gives 12 April 08:00. The rule has
    // no exceptions group, so the lookup is never called.
    QCOMPARE(candidates.next(ScheduleKind::EveryXDays, rule, at(2024, 4, 12)).day, at(2024, 4, 12, 8));
    QVERIFY(!asked);
}

void TestScheduleCandidates::weekdayOfMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    // Weekdays run from 1 for Monday to 7 for Sunday, as in QDate::dayOfWeek.
    QTest::addColumn<int>("weekday");
    // Ordinals count 1 to 4 from the start of the month, 5 means the last, and 0 is taken as the
    // first.
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QDate>("expected");
    // June 2024 starts on a Saturday, so its first Friday is the 7th. 1 May 2024 is itself a
    // Wednesday, so the first Wednesday is the 1st.
    QTest::newRow("Friday in a month starting on Saturday") << 2024 << 6 << 5 << 1 << QDate(2024, 6, 7);
    QTest::newRow("weekday of the 1st") << 2024 << 5 << 3 << 1 << QDate(2024, 5, 1);
    QTest::newRow("fourth Thursday") << 2024 << 11 << 4 << 4 << QDate(2024, 11, 28);
    // May 2024 has five Fridays and June four, so ordinal 5 gives the 31st and the 28th.
    QTest::newRow("last = fifth") << 2024 << 5 << 5 << 5 << QDate(2024, 5, 31);
    QTest::newRow("last = fourth") << 2024 << 6 << 5 << 5 << QDate(2024, 6, 28);
    QTest::newRow("last Sunday of February 2023") << 2023 << 2 << 7 << 5 << QDate(2023, 2, 26);
    QTest::newRow("unknown ordinal counts as first") << 2024 << 5 << 1 << 0 << QDate(2024, 5, 6);
}

void TestScheduleCandidates::weekdayOfMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, weekday);
    QFETCH(int, ordinal);
    QFETCH(QDate, expected);
    // weekdayOfMonth is static and needs no lookups.
    QCOMPARE(ScheduleCandidates::weekdayOfMonth(year, month, weekday, ordinal), expected);
}

QTEST_GUILESS_MAIN(TestScheduleCandidates)
#include "tst_schedulecandidates.moc"
