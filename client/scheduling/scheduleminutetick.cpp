/*
 * Keeps the minute tick's bookkeeping in three sets: start keys as YYMMDDhhmm text, and checked
 * minutes and started occurrences as whole minutes since the epoch of the wall-clock reading.
 * Every method cuts readings with WallClock in the same way, so a minute marked checked or started
 * is found again by dueMinutes and markStarted.
 */
#include "scheduleminutetick.h"

#include "wallclock.h"

#include <cstdlib>

namespace {
constexpr qint64 MinutesPerDay = 24 * 60;
}

int ScheduleMinuteTick::nextInterval(int second)
{
    // A tick at second 12 waits 58000 ms and lands at second 10 of the next minute; second 0 waits
    // 70 s.
    return 70000 - 1000 * second;
}

QString ScheduleMinuteTick::startKey(const QDateTime &reading)
{
    // YYMMDDhhmm; made for every occurrence of a daily load, so written straight into one buffer.
    const QDateTime r = WallClock::of(reading);
    const QDate date = r.date();
    const QTime time = r.time();
    const int fields[] = {date.year() % 100, date.month(), date.day(), time.hour(), time.minute()};
    char key[10];
    for (int i = 0; i < 5; ++i) {
        // Only the year can pass 99 before this, hence the % 100. A negative field becomes 00.
        const int field = fields[i] < 0 ? 0 : fields[i] % 100;
        key[2 * i] = char('0' + field / 10);
        key[2 * i + 1] = char('0' + field % 10);
    }
    // sizeof key is 10 and the buffer has no terminator, so the length must be passed.
    return QString::fromLatin1(key, sizeof key);
}

QDateTime ScheduleMinuteTick::minuteOf(const QDateTime &reading)
{
    const QDateTime r = WallClock::of(reading);
    return WallClock::of(r.date(), WallClock::minutesOnly(r.time()));
}

void ScheduleMinuteTick::addKey(const QDateTime &minute)
{
    m_keys.insert(startKey(minute));
}

bool ScheduleMinuteTick::hasKey(const QDateTime &minute) const
{
    return m_keys.contains(startKey(minute));
}

QList<QDateTime> ScheduleMinuteTick::dueMinutes(const QDateTime &now, bool withCurrent) const
{
    const QDateTime current = minuteOf(now);
    if (m_checked.isEmpty())
        return {current};
    QList<QDateTime> due;
    // At 10:07, with 10:03 and 10:05 checked and 10:03 the first, back 5 skips 10:02 as before the
    // first check, and 10:03 and 10:05 are skipped as checked, giving 10:04, 10:06 and 10:07.
    for (int back = CatchUpMinutes; back >= 0; --back) {
        const qint64 minute = minuteNumber(current) - back;
        if (minute < m_firstChecked)
            continue; // the client was not running yet
        if (!m_checked.contains(minute) || (back == 0 && withCurrent))
            due << current.addSecs(-60LL * back);
    }
    return due;
}

bool ScheduleMinuteTick::anyKey(const QList<QDateTime> &minutes) const
{
    for (const QDateTime &minute : minutes) {
        if (hasKey(minute))
            return true;
    }
    return false;
}

void ScheduleMinuteTick::markChecked(const QList<QDateTime> &minutes)
{
    for (const QDateTime &minute : minutes) {
        const qint64 number = minuteNumber(minute);
        // The first minute only moves earlier. Once forgetOld has emptied the set, the next mark
        // sets it afresh.
        if (m_checked.isEmpty() || number < m_firstChecked)
            m_firstChecked = number;
        m_checked.insert(number);
    }
}

bool ScheduleMinuteTick::markStarted(int ruleId, const QDateTime &minute)
{
    const QPair<int, qint64> occurrence(ruleId, minuteNumber(minuteOf(minute)));
    if (m_started.contains(occurrence))
        return false;
    m_started.insert(occurrence);
    return true;
}

void ScheduleMinuteTick::forgetOld(const QDateTime &now)
{
    const qint64 current = minuteNumber(minuteOf(now));
    // Looks a day both ways, so minutes ahead of now are kept after the clock falls back.
    const auto farAway = [current](qint64 minute) { return std::abs(minute - current) > MinutesPerDay; };
    m_checked.removeIf([&](qint64 minute) { return farAway(minute); });
    m_started.removeIf([&](const QPair<int, qint64> &occurrence) { return farAway(occurrence.second); });
}

qint64 ScheduleMinuteTick::minuteNumber(const QDateTime &minute)
{
    return WallClock::of(minute).toSecsSinceEpoch() / 60;
}
