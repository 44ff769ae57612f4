/*
 * Builds a macro monitor line from the given fields and passes it to the monitor, if one is set.
 */
#include "controlservices.h"

#include "macromonitorline.h"

void ControlServices::addMonitorLine(const QString &origin, const QString &comment, const QString &macro,
                                     const QString &area, const QString &preset) const
{
    if (monitor)
        monitor(macroMonitorLine(origin, macro, comment, area, preset));
}
