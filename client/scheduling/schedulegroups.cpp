/*
 * Reads and writes the schedule groups and their dates with QSqlQuery on the one connection the
 * object holds. When a query fails, reads return an empty list or nothing and keep the reason in
 * m_lastError. Writes go through write() or execute(), which record the reason too; write() also
 * reports a unique-index refusal as Duplicate. deleteGroup is the only change made of several
 * statements, and it runs them inside one transaction.
 */
#include "schedulegroups.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite's extended result code for a row refused by a unique index.
constexpr int ConstraintUnique = 2067;

// nativeErrorCode is text, and toInt gives 0 when it is not a number, so a code that is not
// numeric never counts as a duplicate.
bool isDuplicate(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() == ConstraintUnique;
}

// Dates are written as yyyy-MM-dd text, the form that dateOf and the date() comparison in
// groupsOfDate read back.
QString dateText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// A stored date, with or without a time of day.
QDate dateOf(const QVariant &value)
{
    // The first ten characters are the yyyy-MM-dd part, so a stored value with a time after it
    // still parses. Any other text gives an invalid QDate.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

ScheduleGroups::ScheduleGroups(const QSqlDatabase &db) : m_db(db) {}

// The SELECT puts the name first and the id second, hence value(1) for the id and value(0) for the
// name.
QList<ScheduleGroups::Group> ScheduleGroups::groups() const
{
    QList<Group> result;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral(
            "SELECT ScheduleGroup, ScheduleGroup_ID FROM ScheduleGroups ORDER BY ScheduleGroup_ID"))) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result << Group{query.value(1).toInt(), query.value(0).toString()};
    return result;
}

// SQLite's date() drops any time of day from the stored value before the comparison, so a date
// stored with a time still matches the bound yyyy-MM-dd text.
QStringList ScheduleGroups::groupsOfDate(const QDate &date) const
{
    QStringList names;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT ScheduleGroups.ScheduleGroup FROM ScheduleGroups"
                                 " INNER JOIN ScheduleGroupDates ON ScheduleGroups.ScheduleGroup_ID ="
                                 " ScheduleGroupDates.ScheduleGroup_ID"
                                 " WHERE date(ScheduleGroupDates.ScheduleGroupDate) = ?"
                                 " ORDER BY ScheduleGroups.ScheduleGroup_ID"));
    query.addBindValue(date.toString(Qt::ISODate));
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return names;
    }
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Gives nothing both when no group has that id and when the query fails. Only in the second case
// does lastError hold a new reason.
std::optional<QString> ScheduleGroups::groupName(int group) const
{
    const auto name =
        valueOf(QStringLiteral("SELECT ScheduleGroup FROM ScheduleGroups WHERE ScheduleGroup_ID = ?"), group);
    return name ? std::optional<QString>(name->toString()) : std::nullopt;
}

// The ORDER BY sorts the stored ISO text, which for yyyy-MM-dd values is calendar order.
QList<ScheduleGroups::GroupDate> ScheduleGroups::dates(int group) const
{
    QList<GroupDate> result;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT ScheduleGroupDates_ID, ScheduleGroupDate FROM ScheduleGroupDates"
                                 " WHERE ScheduleGroup_ID = ? ORDER BY ScheduleGroupDate"));
    query.addBindValue(group);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result << GroupDate{query.value(0).toInt(), dateOf(query.value(1))};
    return result;
}

std::optional<QDate> ScheduleGroups::date(int groupDate) const
{
    const auto date = valueOf(
        QStringLiteral("SELECT ScheduleGroupDate FROM ScheduleGroupDates WHERE ScheduleGroupDates_ID = ?"),
        groupDate);
    return date ? std::optional<QDate>(dateOf(*date)) : std::nullopt;
}

// Only the first row is read. An id that matches no row gives nothing and leaves m_lastError
// untouched.
std::optional<QVariant> ScheduleGroups::valueOf(const QString &sql, int id) const
{
    QSqlQuery query(m_db);
    query.prepare(sql);
    query.addBindValue(id);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

ScheduleGroups::Write ScheduleGroups::addGroup(const QString &name)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES (?)"));
    query.addBindValue(name);
    return write(query);
}

ScheduleGroups::Write ScheduleGroups::renameGroup(int group, const QString &name)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE ScheduleGroups SET ScheduleGroup = ? WHERE ScheduleGroup_ID = ?"));
    query.addBindValue(name);
    query.addBindValue(group);
    return write(query);
}

bool ScheduleGroups::deleteGroup(int group)
{
    // The transaction starts first, so a failure in any of the four statements is rolled back and
    // the group stays whole.
    if (!m_db.transaction()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    // The relations cascade a deleted group onto its dates and onto every rule that names it as
    // exceptions group; those rules are to keep running, so they let go of the group first.
    const QStringList statements{
        QStringLiteral("DELETE FROM Scheduler WHERE coalesce(GroupDate, 0) <> 0 AND Group_ID = ?"),
        QStringLiteral("UPDATE Scheduler SET ExceptionsGroup_ID = NULL WHERE ExceptionsGroup_ID = ?"),
        QStringLiteral("DELETE FROM ScheduleGroupDates WHERE ScheduleGroup_ID = ?"),
        QStringLiteral("DELETE FROM ScheduleGroups WHERE ScheduleGroup_ID = ?"),
    };
    // Each statement binds the same group id. The first failure rolls back and returns, keeping
    // the reason that execute stored.
    for (const QString &sql : statements) {
        QSqlQuery query(m_db);
        query.prepare(sql);
        query.addBindValue(group);
        if (!execute(query)) {
            m_db.rollback();
            return false;
        }
    }
    // A failed commit is also rolled back, so no transaction stays open on the connection.
    if (!m_db.commit()) {
        m_lastError = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

ScheduleGroups::Write ScheduleGroups::addDate(int group, const QDate &date)
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (?, ?)"));
    query.addBindValue(group);
    query.addBindValue(dateText(date));
    return write(query);
}

// Returns true even when no row had that id, because a DELETE that matches nothing still executes.
bool ScheduleGroups::removeDate(int groupDate)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM ScheduleGroupDates WHERE ScheduleGroupDates_ID = ?"));
    query.addBindValue(groupDate);
    return execute(query);
}

ScheduleGroups::Write ScheduleGroups::write(QSqlQuery &query)
{
    if (query.exec())
        return Write::Done;
    m_lastError = query.lastError().text();
    // A failed write counts as Duplicate only for SQLite's unique-constraint code; any other error
    // is Failed.
    return isDuplicate(query.lastError()) ? Write::Duplicate : Write::Failed;
}

// Works like write() without the Duplicate case: it returns success or failure and keeps the
// reason in m_lastError.
bool ScheduleGroups::execute(QSqlQuery &query)
{
    if (query.exec())
        return true;
    m_lastError = query.lastError().text();
    return false;
}
