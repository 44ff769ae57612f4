#include "schedulecalculator.h"

#include "datetext.h"
#include "daylightsavingsmodule.h"
#include "sunrisesunset.h"
#include "wallclock.h"

#include <cstdlib>

namespace {

// The offset (up to 23:59) and the daylight-saving shift can carry a sun time at most two dates
// forward, or one date back.
constexpr int MaxDatesCarried = 2;

} // namespace

ScheduleCalculator::ScheduleCalculator(const SunRiseSunset &sun, const DayLightSavingsModule &daylight,
                                       ExceptionLookup exceptions, GroupDatesLookup groupDates)
    : m_sun(sun), m_daylight(daylight), m_candidates(std::move(exceptions), std::move(groupDates))
{
}

ScheduleRebuild ScheduleCalculator::CalcNextDateTimeforThisSchedule(const QList<ScheduleRule> &rules,
                                                                    const QDateTime &day) const
{
    ScheduleRebuild rebuild;
    for (const ScheduleKind kind : scheduleKindsInOrder()) {
        for (const ScheduleRule &rule : rules) {
            if (!rule.isOfKind(kind))
                continue;
            const Outcome outcome = nextOccurrence(rule, kind, day);
            if (outcome.occurrence.isValid())
                rebuild.occurrences.append({rule.Scheduler_ID, outcome.occurrence});
            if (!outcome.warning.isEmpty())
                rebuild.warnings.append({rule.Scheduler_ID, outcome.warning});
        }
    }
    return rebuild;
}

ScheduleCalculator::Outcome ScheduleCalculator::nextOccurrence(const ScheduleRule &rule, ScheduleKind kind,
                                                               const QDateTime &day) const
{
    if (!rule.StartDate.date().isValid())
        return {{}, QStringLiteral("the rule has no start date")};
    const QDateTime searchMoment = WallClock::of(day);
    if (!rule.isSunRelative()) {
        const ScheduleCandidate c = m_candidates.next(kind, rule, searchMoment);
        return {c.found() ? occurrenceOf(rule, c.day) : QDateTime(), c.warning};
    }
    if (!rule.Hours.isValid())
        return {{}, QStringLiteral("the offset from sunrise or sunset is no time of day")};

    // A sun time moved past midnight falls on another date than its rule day. An earlier rule day's
    // occurrence may have been carried onto the search day or past it: look back for one first.
    const QDate searchDay = searchMoment.date();
    QDateTime from = searchMoment.addDays(-MaxDatesCarried);
    while (from.date() < searchDay) {
        const ScheduleCandidate c = m_candidates.next(kind, rule, from);
        if (!c.found() || c.day.date() >= searchDay)
            break;
        const QDateTime t = occurrenceOf(rule, c.day);
        if (t.isValid() && t.date() >= searchDay)
            return {t, {}};
        from = WallClock::of(c.day.date().addDays(1));
    }
    // From the search moment on, an occurrence carried back before the search day belongs to the
    // past: the next rule day is tried.
    from = searchMoment;
    for (int attempt = 0; attempt <= MaxDatesCarried; ++attempt) {
        const ScheduleCandidate c = m_candidates.next(kind, rule, from);
        if (!c.found())
            return {{}, c.warning};
        const QDateTime t = occurrenceOf(rule, c.day);
        if (!t.isValid()) {
            return {{},
                    QStringLiteral("the sun does not %1 on %2 at this latitude (polar day or night)")
                        .arg(rule.Sunset ? QStringLiteral("set") : QStringLiteral("rise"),
                             DateText::shortDate(c.day.date()))};
        }
        if (t.date() >= searchDay)
            return {t, {}};
        from = WallClock::of(c.day.date().addDays(1));
    }
    return {};
}

QDateTime ScheduleCalculator::sunRelativeTime(const QDate &date, const QTime &sunTime, const QTime &offset,
                                              bool before) const
{
    const int offsetMinutes = offset.hour() * 60 + offset.minute();
    const int minutes = sunTime.hour() * 60 + sunTime.minute() + (before ? -offsetMinutes : offsetMinutes);
    const QDateTime standard = WallClock::of(date).addSecs(60LL * minutes);
    // The sun computation answers in standard time; inside daylight saving the clock is ahead.
    // Daylight saving is decided for the moment on the standard-time scale: it starts at the
    // standard reading of the jump and ends at the standard reading of the fall back (an hour
    // before the daylight reading), so a time in the repeated hour after the fall back is not
    // moved a second time.
    const qint64 shift = 60LL * std::abs(m_daylight.GetDaylightBias());
    if (m_daylight.isDaylightSavingTime(standard) && m_daylight.isDaylightSavingTime(standard.addSecs(shift)))
        return standard.addSecs(shift);
    return standard;
}

QDateTime ScheduleCalculator::occurrenceOf(const ScheduleRule &rule, const QDateTime &candidateDay) const
{
    if (!rule.isSunRelative()) {
        // A fixed time the clock skips at the start of daylight saving comes as the clock moves on.
        return m_daylight.existingReading(
            WallClock::of(candidateDay.date(), WallClock::minutesOnly(rule.StartTime)));
    }
    // The sun time of a date, not of the moment the search began or the start date's time of day
    // (the sun computation takes the hour into account): one occurrence, one minute.
    const QDateTime date = WallClock::of(candidateDay.date());
    const QTime sunTime = rule.Sunset ? m_sun.GetSunset(date) : m_sun.GetSunrise(date);
    if (!sunTime.isValid())
        return {};
    return sunRelativeTime(candidateDay.date(), sunTime, rule.Hours, rule.Before);
}
