#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The schedule groups (named lists of dates, tables ScheduleGroups and ScheduleGroupDates) as the
// groups window and the schedule editor keep them. Every change is written at once; every value
// is a bound parameter; a date is stored as ISO 8601 text without a time of day.
class ScheduleGroups
{
public:
    struct Group
    {
        int id = 0;
        QString name;
    };
    struct GroupDate
    {
        int id = 0;
        QDate date;
    };
    enum class Write
    {
        Done,
        Duplicate, // refused by a unique index: the name, or the date in that group, exists
        Failed,    // the reason in lastError()
    };

    // `db` must stay open while the object is used.
    explicit ScheduleGroups(const QSqlDatabase &db);

    // Every group, in group order (the order of creation); every list of groups uses this order.
    QList<Group> groups() const;
    std::optional<QString> groupName(int group) const;
    // The names of the groups that list the date, in group order.
    QStringList groupsOfDate(const QDate &date) const;
    // The dates of a group, earliest first.
    QList<GroupDate> dates(int group) const;
    std::optional<QDate> date(int groupDate) const;

    Write addGroup(const QString &name);
    Write renameGroup(int group, const QString &name);
    // Deletes the group in one transaction: the group-of-dates rules that name it go with it, the
    // rules that take it as exceptions group keep running without one, and its dates are deleted.
    bool deleteGroup(int group);

    Write addDate(int group, const QDate &date);
    bool removeDate(int groupDate);

    QSqlDatabase database() const { return m_db; }

    // Why the last write failed, or a read found nothing because the query failed.
    QString lastError() const { return m_lastError; }

private:
    // The first column of the one row `sql` selects for an identifier; nothing when there is none.
    std::optional<QVariant> valueOf(const QString &sql, int id) const;
    Write write(QSqlQuery &query);
    bool execute(QSqlQuery &query);

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
