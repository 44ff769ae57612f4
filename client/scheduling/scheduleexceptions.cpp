#include "scheduleexceptions.h"

#include "wallclock.h"

#include <QSqlQuery>

namespace {

std::optional<bool> listsDate(const QSqlDatabase &db, int group, const QDate &date)
{
    if (group == 0)
        return false;
    // date() reads a stored date with or without a time of day.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT ScheduleGroups.ScheduleGroup_ID FROM ScheduleGroups"
                                 " INNER JOIN ScheduleGroupDates ON ScheduleGroups.ScheduleGroup_ID = "
                                 "ScheduleGroupDates.ScheduleGroup_ID"
                                 " WHERE ScheduleGroups.ScheduleGroup_ID = ? AND "
                                 "date(ScheduleGroupDates.ScheduleGroupDate) = ? LIMIT 1"));
    query.addBindValue(group);
    query.addBindValue(date.toString(Qt::ISODate));
    if (!query.exec())
        return std::nullopt;
    return query.next();
}

} // namespace

namespace ScheduleExceptions {

std::optional<bool> CheckIsThisDateAnException(const QSqlDatabase &db, int group, const QDateTime &day)
{
    return listsDate(db, group, WallClock::of(day).date());
}

ExceptionLookup lookup(const QSqlDatabase &db)
{
    return [db](int group, const QDate &date) { return listsDate(db, group, date); };
}

} // namespace ScheduleExceptions
