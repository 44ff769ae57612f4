/*
 * Stateless helpers for the client's end: the close guard, the up-time line for the monitor and
 * the notice sent on the bus.
 */
#include "shutdownsequence.h"

namespace ShutdownSequence {

bool closeAllowed(bool closeAllowedFlag, bool shutdownLocked, CloseReason reason)
{
    return closeAllowedFlag || !shutdownLocked || reason != CloseReason::UserClose;
}

QString upTimeComment(const QDateTime &startedAt, const QDateTime &now)
{
    // Minutes are floored at 0 if the clock ran backwards: 125 minutes gives "02 hrs, 05 mins",
    // and the hours keep growing past two digits.
    const qint64 minutes = qMax<qint64>(0, startedAt.secsTo(now) / 60);
    return QStringLiteral("Vantorel is ShutDown  after Up time of: %1 hrs, %2 mins")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString shutdownNotice(const QTime &time)
{
    return QLatin1Char('C') + time.toString(QStringLiteral("HHmmss"));
}

} // namespace ShutdownSequence
