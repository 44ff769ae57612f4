/*
 * Finds the next candidate day of a schedule rule from a search moment, with one search per
 * schedule kind, chosen by next(). Each search walks forward through its kind's dates for at most
 * SearchLimit candidates. Every candidate passes through take(), which asks the exceptions lookup
 * and accepts the day, skips it or ends the search with a warning. Bad rule data and unreadable
 * lookups end in none() with a reason. Some searches that simply have no date in this rebuild end
 * in none() without one. weekdayOfMonth() serves both kinds that name a weekday by its rank in the
 * month.
 */
#include "schedulecandidates.h"

#include "schedulenames.h"
#include "wallclock.h"

#include <cstdlib>

namespace {

// A wall-clock reading of a date, at midnight unless a time is given.
QDateTime reading(const QDate &date, const QTime &time = QTime(0, 0))
{
    return WallClock::of(date, time);
}

// The time of day a candidate carries: the fixed time, or midnight for a sun-relative rule.
QTime candidateTime(const ScheduleRule &rule)
{
    return WallClock::minutesOnly(rule.StartTime);
}

// Months counted from year 0, so that month distances are plain differences.
int monthIndex(const QDate &date)
{
    return date.year() * 12 + date.month() - 1;
}

// The inverse of monthIndex: index 12·Y + 11 gives the first of December of year Y.
QDate firstOfMonth(int monthIndex)
{
    return QDate(monthIndex / 12, monthIndex % 12 + 1, 1);
}

// A leap year is used so that February counts 29 days, the most any month can have. The checks use
// it to reject days that no year can hold.
int daysInMonthOfLeapYear(int month)
{
    return QDate(2000, month, 1).daysInMonth();
}

// The yearly kinds search from `day`, or from the rule's start day at the time of day of `day`
// while the start day still lies ahead.
QDateTime yearlySearchMoment(const ScheduleRule &rule, const QDateTime &day)
{
    const QDateTime d = WallClock::of(day);
    const QDate startDay = WallClock::of(rule.StartDate).date();
    return startDay <= d.date() ? d : reading(startDay, d.time());
}

// Days to move a weekday (Monday 1 to Sunday 7) on to a weekday: Saturday gives 2, Sunday gives 1,
// and Monday to Friday stay put.
int daysToMonday(int weekday)
{
    return weekday >= 6 ? 8 - weekday : 0;
}

// Days to move on to the weekend: Monday gives 5 and Friday gives 1, while Saturday and Sunday
// stay put.
int daysToSaturday(int weekday)
{
    return weekday <= 5 ? 6 - weekday : 0;
}

} // namespace

ScheduleCandidates::ScheduleCandidates(ExceptionLookup exceptions, GroupDatesLookup groupDates)
    : m_exceptions(std::move(exceptions)), m_groupDates(std::move(groupDates))
{
}

ScheduleCandidate ScheduleCandidates::next(ScheduleKind kind, const ScheduleRule &rule,
                                           const QDateTime &day) const
{
    switch (kind) {
    case ScheduleKind::SpecificDate:
        return CalcNextEvent_SpecificDate(rule, day);
    case ScheduleKind::EveryXDays:
        return CalcNextEvent_EveryXDays(rule, day);
    case ScheduleKind::EveryWeekDay:
        return CalcNextEvent_EveryWeekDay(rule, day);
    case ScheduleKind::EveryWeekEndDay:
        return CalcNextEvent_EveryWeekEndDay(rule, day);
    case ScheduleKind::EveryXWeeks:
        return CalcNextEvent_EveryXWeeks(rule, day);
    case ScheduleKind::EveryWhatDayOfEveryXMonths:
        return CalcNextEvent_EveryWhatDayOfEveryXMonths(rule, day);
    case ScheduleKind::TheWhatDayofEveryWhatDayofEveryXMonths:
        return CalcNextEvent_TheWhatDayofEveryWhatDayofEveryXMonths(rule, day);
    case ScheduleKind::EveryWhatDayofEveryNameofMonth:
        return CalcNextEvent_EveryWhatDayofEveryNameofMonth(rule, day);
    case ScheduleKind::TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth:
        return CalcNextEvent_TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth(rule, day);
    case ScheduleKind::GroupDate:
        return CalcNextEvent_GroupDate(rule, day);
    }
    // A kind outside the switch gives no occurrence and no warning.
    return none();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_SpecificDate(const ScheduleRule &rule,
                                                                 const QDateTime &day) const
{
    // No exception check: a one-off rule names its date itself.
    const QDateTime startDate = WallClock::of(rule.StartDate);
    // The start date is returned with its own time of day, but it is compared with the search
    // moment at the rule's start time cut to minutes. A search moment later than that gives
    // nothing.
    if (WallClock::of(day) <= reading(startDate.date(), candidateTime(rule)))
        return {startDate, {}};
    return none();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryXDays(const ScheduleRule &rule,
                                                               const QDateTime &day) const
{
    const int interval = rule.D1_EveryXDays;
    if (interval <= 0)
        return none(QStringLiteral("an interval of %1 days never reaches a later day").arg(interval));
    const QDateTime start = WallClock::of(rule.StartDate);
    QDateTime d = WallClock::of(day);
    // Each pass computes one candidate. An excepted candidate restarts the search on the day after
    // it, so at most SearchLimit candidates are tried.
    for (int i = 0; i < SearchLimit; ++i) {
        // The occurrences are the start date plus whole intervals: the first not earlier than d,
        // or d itself on the start date.
        QDateTime c = start;
        if (d.date() == start.date()) {
            c = d;
        } else if (start < d) {
            // Worked example: start on day 1 with interval 3 and d on day 5. 4 / 3 * 3 = 3 gives
            // day 4, which lies before d, so day 7 is the candidate. c keeps the start's time of
            // day.
            c = start.addDays(start.date().daysTo(d.date()) / interval * interval);
            if (c < d)
                c = c.addDays(interval);
        }
        if (const auto taken = take(rule, c))
            return *taken;
        d = c.addDays(1);
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryWeekDay(const ScheduleRule &rule,
                                                                 const QDateTime &day) const
{
    return nextAllowedDay(rule, day, daysToMonday);
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryWeekEndDay(const ScheduleRule &rule,
                                                                    const QDateTime &day) const
{
    // A start date on a Saturday or Sunday is itself the first occurrence.
    return nextAllowedDay(rule, day, daysToSaturday);
}

// Serves both the weekday and the weekend kinds. d is moved to the start day when earlier, then to
// the next allowed day by the given function, and then checked for exceptions. An excepted day
// moves on by one, and the function shifts again past any day it disallows.
ScheduleCandidate ScheduleCandidates::nextAllowedDay(const ScheduleRule &rule, const QDateTime &day,
                                                     int (*daysToAllowed)(int weekday)) const
{
    const QDate startDay = WallClock::of(rule.StartDate).date();
    QDateTime d = WallClock::of(day);
    for (int i = 0; i < SearchLimit; ++i) {
        if (d.date() < startDay)
            d = d.addDays(d.date().daysTo(startDay));
        d = d.addDays(daysToAllowed(d.date().dayOfWeek()));
        if (const auto taken = take(rule, d))
            return *taken;
        d = d.addDays(1);
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryXWeeks(const ScheduleRule &rule,
                                                                const QDateTime &day) const
{
    const int interval = rule.W_EveryXWeeks;
    if (interval <= 0)
        return none(QStringLiteral("an interval of %1 weeks never reaches a later week").arg(interval));
    bool anyWeekday = false;
    for (int weekday = 1; weekday <= 7; ++weekday)
        anyWeekday = anyWeekday || rule.occursOnWeekday(weekday);
    if (!anyWeekday)
        return none(QStringLiteral("no weekday is chosen for the weekly rule"));

    const QDateTime searchMoment = WallClock::of(day);
    const QDate startDay = WallClock::of(rule.StartDate).date();
    const QTime time = candidateTime(rule);
    const qint64 period = 7LL * interval;
    // Fast forward over the rule weeks before the search day, to at most 7 days before it.
    QDate d = startDay;
    const qint64 gap = startDay.daysTo(searchMoment.date());
    // Worked example: start on a Monday, day 1, interval 2 (period 14), search on day 30 (gap 29).
    // (29 - 7 + 13) / 14 = 2 periods, so d becomes day 29, a rule week's start 1 day before the
    // search day.
    if (gap > 7)
        d = d.addDays((gap - 7 + period - 1) / period * period);

    for (int week = 0; week < SearchLimit; ++week) {
        const QDate monday = d.addDays(1 - d.dayOfWeek());
        for (int i = 0; i < 7; ++i) {
            const QDate c = monday.addDays(i);
            // Skipped are unchosen weekdays, days before the start day, and days whose reading at
            // the rule's time lies before the search moment. An accepted day is handed on at
            // midnight.
            if (!rule.occursOnWeekday(i + 1) || c < startDay || reading(c, time) < searchMoment)
                continue;
            if (const auto taken = take(rule, reading(c)))
                return *taken;
        }
        // Monday + 6 + period is the Sunday of the next rule week, whose Monday the next pass
        // computes.
        d = monday.addDays(6 + period);
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryWhatDayOfEveryXMonths(const ScheduleRule &rule,
                                                                               const QDateTime &day) const
{
    const int dayOfMonth = rule.M1_EveryWhatDay;
    const int interval = std::abs(rule.M1_OfEveryXMonths); // a negative interval counts by its size
    if (dayOfMonth < 1 || dayOfMonth > 31)
        return none(QStringLiteral("day %1 is no day of a month").arg(dayOfMonth));
    if (interval == 0)
        return none(QStringLiteral("an interval of 0 months never reaches a later month"));

    const QDateTime start = WallClock::of(rule.StartDate);
    const QDateTime searchMoment = WallClock::of(day);
    const QDateTime from = searchMoment > start ? searchMoment : start;
    const int startIndex = monthIndex(start.date());
    // The rule's months lie 1, 1 + X, 1 + 2X ... months after the start month (every month when X is 1).
    int distance = monthIndex(from.date()) - startIndex;
    if (interval > 1) {
        // Worked example with X = 3: from in the start month gives distance 0, so past is 2 and
        // distance becomes 1. From two months after the start gives distance 2, so past is 1 and
        // distance becomes 4. The months are thus 1, 4, 7 … after the start.
        const int past = ((distance - 1) % interval + interval) % interval;
        if (past != 0)
            distance += interval - past;
    }
    // With an interval that is a multiple of 12, every candidate is the same calendar month. A day
    // beyond that month's leap-year length, such as 31 of April, can then never come. Day 29 of
    // February passes this check and waits for a leap year.
    if (interval % 12 == 0 && dayOfMonth > daysInMonthOfLeapYear(firstOfMonth(startIndex + distance).month()))
        return none(QStringLiteral("day %1 never falls in the months of this rule").arg(dayOfMonth));

    for (int i = 0; i < SearchLimit; ++i, distance += interval) {
        const QDate month = firstOfMonth(startIndex + distance);
        // A month too short for the day is skipped, not moved to its last day.
        if (dayOfMonth > month.daysInMonth())
            continue;
        const QDate c(month.year(), month.month(), dayOfMonth);
        if (c < from.date())
            continue;
        // The candidate carries the time of day of `from`, the later of the search moment and the
        // start.
        if (const auto taken = take(rule, reading(c, from.time())))
            return *taken;
    }
    return searchExhausted();
}

ScheduleCandidate
ScheduleCandidates::CalcNextEvent_TheWhatDayofEveryWhatDayofEveryXMonths(const ScheduleRule &rule,
                                                                         const QDateTime &day) const
{
    const int interval = rule.M2_OfEveryXMonths;
    if (interval <= 0)
        return none(QStringLiteral("an interval of %1 months never reaches a later month").arg(interval));
    const int weekday = ScheduleNames::weekdayNumber(rule.M2_OfEveryWhatDay);
    if (weekday == 0)
        return none(QStringLiteral("\"%1\" is no weekday").arg(rule.M2_OfEveryWhatDay));
    const int ordinal = ScheduleNames::ordinalNumber(rule.M2_TheWhatDay.value_or(QString()));

    const QDateTime start = WallClock::of(rule.StartDate);
    const QDateTime searchMoment = WallClock::of(day);
    // The rule's months are the start month and every Xth month after it. The rule has an
    // occurrence in this rebuild only when the search day's month is one of them.
    int index = monthIndex(start.date());
    const int searchIndex = monthIndex(searchMoment.date());
    // Worked example with interval 2: a search month 3 months after the start month gives (3 + 1)
    // / 2 * 2 = 4, a month past the search month, so there is nothing. Two months after gives 2,
    // the search month itself.
    if (index < searchIndex)
        index += (searchIndex - index + interval - 1) / interval * interval;
    if (index > searchIndex)
        return none();

    // The first candidate carries the start's time of day, later ones midnight.
    QTime time = WallClock::minutesOnly(start.time());
    for (int i = 0; i < SearchLimit; ++i, index += interval, time = QTime(0, 0)) {
        const QDate month = firstOfMonth(index);
        // In the second and later passes, a candidate at midnight is compared with the search
        // moment, so a later month's date counts from its first minute.
        const QDate c = weekdayOfMonth(month.year(), month.month(), weekday, ordinal);
        // A candidate equal to the search moment counts; none lies before the start date.
        if (reading(c, time) < searchMoment || c < start.date())
            continue;
        if (const auto taken = take(rule, reading(c, time)))
            return *taken;
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_EveryWhatDayofEveryNameofMonth(const ScheduleRule &rule,
                                                                                   const QDateTime &day) const
{
    const int month = ScheduleNames::monthNumber(rule.Y1_OfEveryNameofMonth);
    if (month == 0)
        return none(QStringLiteral("\"%1\" is no month").arg(rule.Y1_OfEveryNameofMonth));
    const int dayOfMonth = rule.Y1_EveryWhatDay;
    if (dayOfMonth < 1 || dayOfMonth > daysInMonthOfLeapYear(month))
        return none(
            QStringLiteral("day %1 of %2 is never a date").arg(dayOfMonth).arg(rule.Y1_OfEveryNameofMonth));

    const QDateTime from = yearlySearchMoment(rule, day);
    const QTime time = candidateTime(rule);
    // The search starts with the named date in the year of `from`.
    QDate c(from.date().year(), month, dayOfMonth);
    // 29 February in a common year: no occurrence in this rebuild.
    if (!c.isValid())
        return none();
    // Adding a year to 29 February gives 28 February of a common year.
    for (int i = 0; i < SearchLimit; ++i, c = c.addYears(1)) {
        // A date already passed at the rule's time moves on one year.
        if (reading(c, time) < from)
            continue;
        if (const auto taken = take(rule, reading(c, time)))
            return *taken;
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth(
    const ScheduleRule &rule, const QDateTime &day) const
{
    const int month = ScheduleNames::monthNumber(rule.Y2_OfEveryNameofMonth);
    if (month == 0)
        return none(QStringLiteral("\"%1\" is no month").arg(rule.Y2_OfEveryNameofMonth));
    const int weekday = ScheduleNames::weekdayNumber(rule.Y2_DayofWeek);
    if (weekday == 0)
        return none(QStringLiteral("\"%1\" is no weekday").arg(rule.Y2_DayofWeek));
    const int ordinal =
        ScheduleNames::ordinalNumber(rule.Y2_TheFirstSecondThirdFourthLast.value_or(QString()));

    const QDateTime from = yearlySearchMoment(rule, day);
    const QTime time = candidateTime(rule);
    for (int k = 0; k < SearchLimit; ++k) {
        // The named weekday is taken year by year from the year of `from`. A date that lies before
        // `from` is skipped.
        const QDate c = weekdayOfMonth(from.date().year() + k, month, weekday, ordinal);
        if (reading(c, time) < from)
            continue;
        if (const auto taken = take(rule, reading(c, time)))
            return *taken;
    }
    return searchExhausted();
}

ScheduleCandidate ScheduleCandidates::CalcNextEvent_GroupDate(const ScheduleRule &rule,
                                                              const QDateTime &day) const
{
    // With no group lookup, a group rule gets no occurrence and no warning.
    if (!m_groupDates)
        return none();
    const std::optional<QList<QDate>> dates = m_groupDates(rule.Group_ID);
    if (!dates)
        return none(QStringLiteral("the dates of group %1 could not be read").arg(rule.Group_ID));
    // The group names the days itself, like a one-off rule its date: no exceptions are checked (the
    // editor switches the exceptions list off for this kind).
    const QDate startDay = WallClock::of(rule.StartDate).date();
    const QDateTime searchMoment = WallClock::of(day);
    // The first date, in the order the lookup gives them, that is on or after the start day and
    // not earlier than the search moment at the rule's time.
    for (const QDate &date : *dates) {
        if (date >= startDay && searchMoment <= reading(date, candidateTime(rule)))
            return {reading(date, candidateTime(rule)), {}};
    }
    return none();
}

QDate ScheduleCandidates::weekdayOfMonth(int year, int month, int weekday, int ordinal)
{
    const QDate first(year, month, 1);
    // The first such weekday of the month. Example: a month beginning on a Wednesday (3) with
    // weekday Monday (1) gives 1 + (1 - 3 + 7) % 7 = 6. Ordinals 2 to 4 add whole weeks. Ordinal 5
    // takes the last one, 28 days on when the month holds it and 21 otherwise. Any other ordinal
    // gives the first.
    int day = 1 + (weekday - first.dayOfWeek() + 7) % 7;
    if (ordinal >= 2 && ordinal <= 4)
        day += 7 * (ordinal - 1);
    else if (ordinal == 5)
        day += day + 28 <= first.daysInMonth() ? 28 : 21;
    return QDate(year, month, day);
}

std::optional<ScheduleCandidate> ScheduleCandidates::take(const ScheduleRule &rule,
                                                          const QDateTime &candidate) const
{
    // With no exceptions group or no lookup, every candidate is taken.
    if (rule.ExceptionsGroup_ID == 0 || !m_exceptions)
        return ScheduleCandidate{candidate, {}};
    const std::optional<bool> listed = m_exceptions(rule.ExceptionsGroup_ID, candidate.date());
    // A failed lookup ends the caller's search with a warning instead of skipping the day.
    if (!listed)
        return lookupFailed(rule);
    // A listed day gives nullopt, which makes the caller go on to its next candidate.
    if (*listed)
        return std::nullopt;
    return ScheduleCandidate{candidate, {}};
}

ScheduleCandidate ScheduleCandidates::none(const QString &warning)
{
    // An invalid date-time marks "no occurrence"; the warning stays empty unless one is given.
    return {QDateTime(), warning};
}

ScheduleCandidate ScheduleCandidates::lookupFailed(const ScheduleRule &rule)
{
    return none(
        QStringLiteral("the dates of exceptions group %1 could not be read").arg(rule.ExceptionsGroup_ID));
}

ScheduleCandidate ScheduleCandidates::searchExhausted()
{
    return none(QStringLiteral("no occurrence found within %1 candidate dates").arg(SearchLimit));
}
