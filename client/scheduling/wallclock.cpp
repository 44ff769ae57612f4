#include "wallclock.h"

#include "clock.h"

namespace WallClock {

QDateTime of(const QDateTime &moment)
{
    if (moment.timeSpec() == Qt::UTC)
        return moment;
    // The fields of a local moment inside a gap are kept even though the moment is invalid.
    return of(moment.date(), moment.time());
}

QDateTime of(const QDate &date, const QTime &time)
{
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime now()
{
    return of(Clock::now());
}

QTime minutesOnly(const QTime &time)
{
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
}

} // namespace WallClock
