#pragma once

#include "schedulerule.h"

#include <QSqlDatabase>
#include <QString>

// The one-line English sentence that tells what a schedule rule does ("Every weekday at 07:00:00-
// effective 02/03/2026 07:00:00"), shown in the day view's "Schedule Description" column. Times and
// dates follow the regional forms of DateText; the words are fixed English.
namespace ScheduleDescription {

// The sentence for a rule whose exceptions group is named `exceptionsGroup` (empty: none) and, for a
// rule on a group of dates, whose group is named `datesGroup`. Empty when the rule's kind has no
// sentence, or a sun-relative rule has no offset.
QString describe(const ScheduleRule &rule, const QString &exceptionsGroup, const QString &datesGroup = {});

// The sentence for the rule with that Scheduler_ID, read through its occurrence rows in
// ScheduleWorkspace: empty when it has none, or the rule cannot be read.
QString GetScheduleDescription(const QSqlDatabase &db, int schedulerId);

} // namespace ScheduleDescription
