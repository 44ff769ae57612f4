#pragma once

#include "schedulecandidates.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>

#include <optional>

// The exception dates of schedule groups, read from the configuration database (tables
// ScheduleGroups and ScheduleGroupDates).
namespace ScheduleExceptions {

// Whether the group lists the calendar date of `day` (its time of day does not count). A group of
// 0, or a number that names no group, lists no dates. No answer when the query fails.
std::optional<bool> CheckIsThisDateAnException(const QSqlDatabase &db, int group, const QDateTime &day);

// The lookup for the schedule calculator, asking `db` (which must stay open while it is used).
ExceptionLookup lookup(const QSqlDatabase &db);

// The same answers for one rebuild of many rules: each group's dates are read once, on its first
// question, and kept by the lookup (so a change to the dates reaches the next lookup made).
ExceptionLookup rebuildLookup(const QSqlDatabase &db);

// The dates of groups for the rules on a group of dates, for one rebuild: each group's dates are
// read once, on its first question.
GroupDatesLookup rebuildGroupDates(const QSqlDatabase &db);

} // namespace ScheduleExceptions
