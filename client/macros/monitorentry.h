#pragma once

#include "clock.h"
#include "datetext.h"

#include <QString>
#include <functional>

// One monitor line written by the macro runtime: the texts it fills of the nine of a monitor line
// (packet text, channel and level stay empty). Stamped with the moment it was made.
struct MonitorEntry
{
    QString origin;
    QString macro;
    QString comment;
    QString area;
    QString preset;
    QString timeDateStamp = DateText::dateTime(Clock::now());
};

// Where the runtime's engine classes write their monitor lines; the client points it at
// MonitorListViewForm::MonitorAdditem, tests at a list.
using MonitorSink = std::function<void(const MonitorEntry &entry)>;

namespace MonitorOrigin {
inline const QString System = QStringLiteral("System");
inline const QString Warning = QStringLiteral("Warning **");
inline const QString Error = QStringLiteral("ERROR ***");
inline const QString Event = QStringLiteral("Event");
} // namespace MonitorOrigin
