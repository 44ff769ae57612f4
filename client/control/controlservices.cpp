#include "controlservices.h"

#include "clock.h"
#include "datetext.h"

void ControlServices::addMonitorLine(const QString &origin, const QString &comment, const QString &macro,
                                     const QString &area, const QString &preset) const
{
    if (!monitor)
        return;
    MonitorLine line;
    line.origin = origin;
    line.macro = macro;
    line.timeDateStamp = DateText::dateTime(Clock::now());
    line.comments = comment;
    line.area = area;
    line.preset = preset;
    monitor(line);
}
