#pragma once

#include "schedulerule.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Whether a schedule group lists a date: true (the rule does not occur that day), false, or no
// answer when the group's dates could not be read.
using ExceptionLookup = std::function<std::optional<bool>(int group, const QDate &date)>;
// Every date of a schedule group, earliest first (none for a group that does not exist), or no
// answer when the group's dates could not be read.
using GroupDatesLookup = std::function<std::optional<QList<QDate>>(int group)>;

// The day a rule's kind gives for a search moment, before its time of day is worked out.
struct ScheduleCandidate
{
    // The occurrence day as a wall-clock reading: its date is the day of the occurrence, its hour
    // reaches the sunrise/sunset computation. Invalid when the rule has no occurrence.
    QDateTime day;
    // Set when there is no occurrence because of the rule itself or its data (never for a rule
    // that simply has no further date, such as a one-off rule in the past).
    QString warning;

    bool found() const { return day.isValid(); }
};

// The per-kind computations of a rule's next occurrence day from a search moment `day` (a reading).
// They read nothing but the rule and the exception lookup. Every search is bounded: a rule that
// can never occur, or whose every date is refused, ends with a warning after SearchLimit candidates.
class ScheduleCandidates
{
public:
    static constexpr int SearchLimit = 2000;

    // Without a lookup no date is an exception; without a group-dates lookup a rule on a group of
    // dates has no occurrence.
    explicit ScheduleCandidates(ExceptionLookup exceptions = {}, GroupDatesLookup groupDates = {});

    // The computation of that kind.
    ScheduleCandidate next(ScheduleKind kind, const ScheduleRule &rule, const QDateTime &day) const;

    ScheduleCandidate CalcNextEvent_SpecificDate(const ScheduleRule &rule, const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryXDays(const ScheduleRule &rule, const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryWeekDay(const ScheduleRule &rule, const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryWeekEndDay(const ScheduleRule &rule, const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryXWeeks(const ScheduleRule &rule, const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryWhatDayOfEveryXMonths(const ScheduleRule &rule,
                                                               const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_TheWhatDayofEveryWhatDayofEveryXMonths(const ScheduleRule &rule,
                                                                           const QDateTime &day) const;
    ScheduleCandidate CalcNextEvent_EveryWhatDayofEveryNameofMonth(const ScheduleRule &rule,
                                                                   const QDateTime &day) const;
    ScheduleCandidate
    CalcNextEvent_TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth(const ScheduleRule &rule,
                                                                           const QDateTime &day) const;
    // A rule on a group of dates: the first date of its group on or after its start date whose
    // time has not passed at `day` (a date of `day` itself at midnight counts, as a one-off rule's).
    ScheduleCandidate CalcNextEvent_GroupDate(const ScheduleRule &rule, const QDateTime &day) const;

    // The date of the first ... fourth (ordinal 1..4) or last (5) weekday (Monday 1 ... Sunday 7)
    // of a month. Any other ordinal counts as the first.
    static QDate weekdayOfMonth(int year, int month, int weekday, int ordinal);

private:
    // The exception check of a candidate: the candidate when its date is no exception, the failure
    // when the group cannot be read, nothing when the date is an exception. A rule without an
    // exceptions group is never looked up.
    std::optional<ScheduleCandidate> take(const ScheduleRule &rule, const QDateTime &candidate) const;
    // The daily kinds: the first day from max(day, start date) on that daysToAllowed leaves in place.
    ScheduleCandidate nextAllowedDay(const ScheduleRule &rule, const QDateTime &day,
                                     int (*daysToAllowed)(int weekday)) const;
    static ScheduleCandidate none(const QString &warning = QString());
    static ScheduleCandidate lookupFailed(const ScheduleRule &rule);
    static ScheduleCandidate searchExhausted();

    ExceptionLookup m_exceptions;
    GroupDatesLookup m_groupDates;
};
