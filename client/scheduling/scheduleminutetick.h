#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// The bookkeeping of the schedule's minute tick, without a timer or a database: the start key of
// every occurrence minute loaded since the program started (ScheduleStartKeys), the minutes
// already checked and the occurrences already handed over to be run. Every minute here is a
// wall-clock reading (wallclock.h) cut to the whole minute.
//
// A minute is checked once: a tick or a load that comes late still looks at the minutes it missed,
// up to CatchUpMinutes back, and an occurrence (rule and minute) is handed over once however many
// loads run inside its minute. When the clock falls back, the repeated minutes have been checked
// already and stay quiet.
class ScheduleMinuteTick
{
public:
    // How late an occurrence may still start when its minute was missed.
    static constexpr int CatchUpMinutes = 5;
    // The first tick after the start.
    static constexpr int FirstIntervalMs = 5000;

    // The interval to the next tick from a tick at `second` (0..59) past its minute, so that the
    // next tick comes about ten seconds past the next whole minute: 70 s less the seconds.
    static int nextInterval(int second);
    // The start key "YYMMDDHHMM" of a reading (year within its century, month, day, hour, minute).
    static QString startKey(const QDateTime &reading);
    // The reading cut to its whole minute.
    static QDateTime minuteOf(const QDateTime &reading);

    void addKey(const QDateTime &minute);
    bool hasKey(const QDateTime &minute) const;
    // Key to key; entries are only added, never removed while the program runs.
    const QSet<QString> &ScheduleStartKeys() const { return m_keys; }

    // The minutes due at `now`, oldest first: those not checked yet, at most CatchUpMinutes back
    // and none before the first minute ever checked (the client was not running then): the first
    // load after the start has only the current minute due. withCurrent: the current minute is due even when
    // it has been checked (a load inside the minute: a rule saved in it may start there).
    QList<QDateTime> dueMinutes(const QDateTime &now, bool withCurrent) const;
    bool anyKey(const QList<QDateTime> &minutes) const;
    void markChecked(const QList<QDateTime> &minutes);

    // Records the occurrence as handed over; false when it had been already.
    bool markStarted(int ruleId, const QDateTime &minute);

    // Forgets checked minutes and started occurrences more than a day away from `now`.
    void forgetOld(const QDateTime &now);

private:
    static qint64 minuteNumber(const QDateTime &minute);

    QSet<QString> m_keys;
    QSet<qint64> m_checked;
    qint64 m_firstChecked = 0; // minutes before the first one checked are never due
    QSet<QPair<int, qint64>> m_started;
};
