/*
 * Gives the control-channel text of the fault; only split and delay include their milliseconds, as
 * in "delay 300".
 */
#include "busfault.h"

QString BusFault::text() const
{
    switch (mode) {
    case None:
        return QStringLiteral("none");
    case NoEcho:
        return QStringLiteral("noecho");
    case Split:
        return QStringLiteral("split %1").arg(ms);
    case Merge:
        return QStringLiteral("merge");
    case BadChecksum:
        return QStringLiteral("badchecksum");
    case Delay:
        return QStringLiteral("delay %1").arg(ms);
    }
    return QString();
}
