#pragma once

#include "schedulecandidates.h"
#include "schedulerule.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class DayLightSavingsModule;
class SunRiseSunset;

// One row of the occurrence workspace: a rule and the wall-clock minute (wallclock.h) at which
// its macro is next due.
struct ScheduleOccurrence
{
    int Scheduler_ID = 0;
    QDateTime StartDateTime;
};

// A rule that got no occurrence because of itself or its data, with the reason for the
// "Warning **" monitor line.
struct ScheduleWarning
{
    int Scheduler_ID = 0;
    QString reason;
};

struct ScheduleRebuild
{
    QList<ScheduleOccurrence> occurrences; // in the order of the kinds, then of the rules
    QList<ScheduleWarning> warnings;
};

// The schedule engine's computation: turns rules into their next occurrences from a search moment.
// Pure: it reads nothing but its arguments, the sun computation, the zone's daylight-saving rules
// and the exception lookup, so one bad rule can only cost its own occurrence.
class ScheduleCalculator
{
public:
    // `sun` holds the site's latitude, longitude and standard time zone; `daylight` the zone whose
    // clock the occurrences are read on. Both must outlive the calculator.
    ScheduleCalculator(const SunRiseSunset &sun, const DayLightSavingsModule &daylight,
                       ExceptionLookup exceptions = {}, GroupDatesLookup groupDates = {});

    struct Outcome
    {
        QDateTime occurrence; // invalid: none
        QString warning;
    };

    // Every rule's next occurrence from `day` (a reading; the daily load gives today at midnight),
    // kind by kind in the rebuild order. A rule meeting several kinds' selections gets one row
    // from each.
    ScheduleRebuild CalcNextDateTimeforThisSchedule(const QList<ScheduleRule> &rules,
                                                    const QDateTime &day) const;

    // The next occurrence of one rule as a rule of that kind.
    Outcome nextOccurrence(const ScheduleRule &rule, ScheduleKind kind, const QDateTime &day) const;

    // The clock time of a sun-relative occurrence: the standard-time sun event on `date`, moved by
    // the offset (before or after) and then by the daylight-saving shift when the result lies in
    // daylight saving. A move past midnight carries the occurrence to the next or previous date.
    QDateTime sunRelativeTime(const QDate &date, const QTime &sunTime, const QTime &offset,
                              bool before) const;

private:
    // The occurrence of a candidate day: the fixed time, or the sun-relative time (invalid when the
    // sun does not rise or set that day).
    QDateTime occurrenceOf(const ScheduleRule &rule, const QDateTime &candidateDay) const;

    const SunRiseSunset &m_sun;
    const DayLightSavingsModule &m_daylight;
    ScheduleCandidates m_candidates;
};
