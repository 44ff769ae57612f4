/*
 * Builds ScheduleRule values for the tests. A static start, fixed or sun, sets the start fields,
 * and chained setters each raise one recurrence flag and fill in its columns. The builder converts
 * implicitly to a ScheduleRule. kindOf classifies a finished rule by the first kind it matches.
 * The metatype declaration lets ScheduleRule sit in QTest data columns.
 */
#pragma once

#include "schedulerule.h"
#include "wallclock.h"

#include <QMetaType>

// Builds schedule rules for the tests the way the editor writes them: a fixed-time rule carries
// its time in StartDate and StartTime, a sun-relative rule has no StartTime.
class RuleBuilder
{
public:
    static QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        // Hour, minute and second default to zero, so at(year, month, day) is midnight of that day
        // as WallClock::of reads it.
        return WallClock::of(QDate(year, month, day), QTime(hour, minute, second));
    }

    // Fixed time of day: the start reading's time.
    static RuleBuilder fixed(const QDateTime &start)
    {
        RuleBuilder b;
        b.rule.StartDate = start;
        // StartTime comes from the same reading as StartDate, so the two always agree.
        b.rule.StartTime = start.time();
        return b;
    }

    // Relative to sunrise (or sunset), with an offset before or after it.
    static RuleBuilder sun(const QDate &start, bool sunset = false, const QTime &offset = QTime(0, 0),
                           bool before = false)
    {
        RuleBuilder b;
        b.rule.StartDate = WallClock::of(start);
        b.rule.Sunset = sunset;
        // The offset is held as a time of day: QTime(1, 30) means ninety minutes, and Before says
        // on which side of the sun event it falls.
        b.rule.Hours = offset;
        b.rule.Before = before;
        return b;
    }

    // Every setter returns *this so calls chain, as in fixed(start).id(3).everyXDays(2).
    RuleBuilder &id(int id)
    {
        rule.Scheduler_ID = id;
        return *this;
    }
    RuleBuilder &exceptions(int group)
    {
        rule.ExceptionsGroup_ID = group;
        return *this;
    }
    // The daily setters do not clear one another, so chaining two of them sets both D columns
    // under one RecurringDaily flag.
    RuleBuilder &everyXDays(int days)
    {
        rule.RecurringDaily = true;
        rule.D1_EveryXDays = days;
        return *this;
    }
    RuleBuilder &everyWeekDay()
    {
        rule.RecurringDaily = true;
        rule.D2_EveryWeekDay = true;
        return *this;
    }
    RuleBuilder &everyWeekEndDay()
    {
        rule.RecurringDaily = true;
        rule.D3_EveryWeekEndDay = true;
        return *this;
    }
    // Weekdays as numbers, Monday 1 ... Sunday 7.
    RuleBuilder &everyXWeeks(int weeks, std::initializer_list<int> weekdays)
    {
        rule.RecurringWeekly = true;
        rule.W_EveryXWeeks = weeks;
        for (int w : weekdays) {
            // Weekday numbers index this array from one: 1 sets W_Mon, 3 sets W_Wed, 7 sets W_Sun,
            // so each number must lie in 1 to 7.
            bool *columns[] = {&rule.W_Mon, &rule.W_Tues, &rule.W_Wed, &rule.W_Thurs,
                               &rule.W_Fri, &rule.W_Sat,  &rule.W_Sun};
            *columns[w - 1] = true;
        }
        return *this;
    }
    RuleBuilder &dayOfEveryXMonths(int day, int months)
    {
        rule.RecurringMonthly = true;
        rule.M1_EveryWhatDay = day;
        rule.M1_OfEveryXMonths = months;
        return *this;
    }
    RuleBuilder &weekdayOfEveryXMonths(const QString &ordinal, const QString &weekday, int months)
    {
        rule.RecurringMonthly = true;
        // Ordinal and weekday are stored as the text given, without any check here.
        rule.M2_TheWhatDay = ordinal;
        rule.M2_OfEveryWhatDay = weekday;
        rule.M2_OfEveryXMonths = months;
        return *this;
    }
    RuleBuilder &dayOfNamedMonth(int day, const QString &month)
    {
        rule.RecurringYearly = true;
        rule.Y1_EveryWhatDay = day;
        rule.Y1_OfEveryNameofMonth = month;
        return *this;
    }
    RuleBuilder &weekdayOfNamedMonth(const QString &ordinal, const QString &weekday, const QString &month)
    {
        rule.RecurringYearly = true;
        rule.Y2_TheFirstSecondThirdFourthLast = ordinal;
        rule.Y2_DayofWeek = weekday;
        rule.Y2_OfEveryNameofMonth = month;
        return *this;
    }
    RuleBuilder &groupDates(int group)
    {
        rule.GroupDate = true;
        rule.Group_ID = group;
        return *this;
    }

    // Returns a copy of the built rule, so a builder can be passed wherever a ScheduleRule is
    // expected.
    operator ScheduleRule() const { return rule; }

    // The first kind whose selection the rule meets.
    static ScheduleKind kindOf(const ScheduleRule &rule)
    {
        // Order decides ties: a rule that meets several selections takes the earliest kind in
        // scheduleKindsInOrder.
        for (ScheduleKind kind : scheduleKindsInOrder()) {
            if (rule.isOfKind(kind))
                return kind;
        }
        // A rule that meets no selection is counted as SpecificDate.
        return ScheduleKind::SpecificDate;
    }

    ScheduleRule rule;
};

Q_DECLARE_METATYPE(ScheduleRule)
