#pragma once

#include "monitorline.h"

#include <QString>

// The origins of the macro runtime's monitor lines.
namespace MonitorOrigin {
inline const QString System = QStringLiteral("System");
inline const QString Warning = QStringLiteral("Warning **");
inline const QString Error = QStringLiteral("ERROR ***");
inline const QString Event = QStringLiteral("Event");
} // namespace MonitorOrigin

// A monitor line of the macro runtime, stamped with the current date and time: packet text,
// channel and level stay empty.
MonitorLine macroMonitorLine(const QString &origin, const QString &macro, const QString &comment,
                             const QString &area = {}, const QString &preset = {});
