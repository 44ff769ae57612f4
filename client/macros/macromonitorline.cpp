/*
 * Builds a monitor line from the given fields, stamped with the clock's current time as formatted
 * by DateText.
 */
#include "macromonitorline.h"

#include "clock.h"
#include "datetext.h"

MonitorLine macroMonitorLine(const QString &origin, const QString &macro, const QString &comment,
                             const QString &area, const QString &preset)
{
    MonitorLine line;
    line.origin = origin;
    line.macro = macro;
    line.timeDateStamp = DateText::dateTime(Clock::now());
    line.comments = comment;
    line.area = area;
    line.preset = preset;
    return line;
}
