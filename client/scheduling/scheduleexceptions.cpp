/*
 * Answers whether a schedule group lists a date, from the ScheduleGroups and ScheduleGroupDates
 * tables. lookup asks the database on every question. rebuildLookup and rebuildGroupDates read
 * each group's dates once into a hash shared by every copy of the returned function, so their
 * answers reflect the tables as first read. A query failure becomes an empty optional, which
 * callers can tell apart from "not listed".
 */
#include "scheduleexceptions.h"

#include "wallclock.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace {

std::optional<bool> listsDate(const QSqlDatabase &db, int group, const QDate &date)
{
    // Group 0 stands for no group and answers false without touching the database.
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
    // The date is bound as ISO yyyy-MM-dd text, the form SQLite's date() returns, so the two
    // compare as equal strings.
    query.addBindValue(date.toString(Qt::ISODate));
    if (!query.exec())
        return std::nullopt;
    // next() is true when a row matched, so true means the group lists the date.
    return query.next();
}

// Every date of a group, with or without a time of day stored.
std::optional<QSet<QDate>> datesOf(const QSqlDatabase &db, int group)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT date(ScheduleGroupDates.ScheduleGroupDate) FROM ScheduleGroups"
                                 " INNER JOIN ScheduleGroupDates ON ScheduleGroups.ScheduleGroup_ID = "
                                 "ScheduleGroupDates.ScheduleGroup_ID"
                                 " WHERE ScheduleGroups.ScheduleGroup_ID = ?"));
    query.addBindValue(group);
    if (!query.exec())
        return std::nullopt;
    QSet<QDate> dates;
    while (query.next())
        dates.insert(QDate::fromString(query.value(0).toString(), Qt::ISODate));
    return dates;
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

ExceptionLookup rebuildLookup(const QSqlDatabase &db)
{
    // The shared_ptr lets every copy of the lambda use one cache, which lives as long as any copy
    // does.
    auto groups = std::make_shared<QHash<int, QSet<QDate>>>();
    return [db, groups](int group, const QDate &date) -> std::optional<bool> {
        if (group == 0)
            return false;
        auto it = groups->constFind(group);
        if (it == groups->constEnd()) {
            const auto dates = datesOf(db, group);
            if (!dates)
                return std::nullopt; // asked again next time
            // Only successful reads are cached; an empty group caches an empty set and is not
            // queried again.
            it = groups->insert(group, *dates);
        }
        return it->contains(date);
    };
}

GroupDatesLookup rebuildGroupDates(const QSqlDatabase &db)
{
    auto groups = std::make_shared<QHash<int, QList<QDate>>>();
    return [db, groups](int group) -> std::optional<QList<QDate>> {
        auto it = groups->constFind(group);
        if (it == groups->constEnd()) {
            const auto dates = datesOf(db, group);
            if (!dates)
                return std::nullopt; // asked again next time
            // A QSet has no order, so its dates are copied into a list, invalid ones are removed,
            // and the rest are sorted to give the earliest-first list GroupDatesLookup promises.
            QList<QDate> sorted(dates->cbegin(), dates->cend());
            sorted.removeAll(QDate());
            std::sort(sorted.begin(), sorted.end());
            it = groups->insert(group, sorted);
        }
        return *it;
    };
}

} // namespace ScheduleExceptions
