/*
 * Reads and writes single rows of table Scheduler for the editor and the day view, passing every
 * value as a bound parameter. load joins the row to Macros to fetch the macro's name and parses it
 * with ScheduleRule::fromRecord. save turns the rule into the name and value pairs of columnsOf,
 * then updates the row or inserts one inside a single transaction. Every failing path goes through
 * fail, which stores the reason for lastError().
 */
#include "scheduleruletable.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Typed QVariants with no value, which bind as SQL Null.
const QVariant NullNumber = QVariant(QMetaType::fromType<int>());
const QVariant NullText = QVariant(QMetaType::fromType<QString>());

// Number columns the editor leaves empty stay Null, as the table's defaults are.
QVariant number(int n)
{
    // A 0 is stored as Null, and a Null number column reads back as 0, so saving and loading a
    // rule keeps it.
    return n == 0 ? NullNumber : QVariant(n);
}
QVariant text(const QString &t)
{
    // Only a null QString becomes Null; an empty, non-null string is stored as empty text.
    return t.isNull() ? NullText : QVariant(t);
}
QVariant text(const std::optional<QString> &t)
{
    // An absent optional becomes Null and a present one is stored as text, even when empty, so the
    // Null that rules out that kind survives a save.
    return t ? QVariant(*t) : NullText;
}
QVariant time(const QTime &t)
{
    // An invalid time is stored as Null, which for StartTime marks a sun-relative rule; otherwise
    // seconds are dropped, so 18:30:45 is stored as "18:30".
    return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm"))) : NullText;
}
QVariant yesNo(bool b)
{
    return b ? 1 : 0;
}

// Every column the editor writes, in table order, with the rule's value.
QList<QPair<QString, QVariant>> columnsOf(const ScheduleRule &r)
{
    // Scheduler_ID and Disabled are not in this list, so an update keeps the row's id and its
    // Disabled state. TheDateThisScheduleWasAdded takes the present reading on every save, updates
    // included. The order of the pairs sets both the column order and the bind order.
    return {
        {QStringLiteral("Macro_ID"), r.Macro_ID},
        {QStringLiteral("StartDate"), DateText::iso(WallClock::of(r.StartDate))},
        {QStringLiteral("StartTime"), time(r.StartTime)},
        {QStringLiteral("Hours"), time(r.Hours)},
        {QStringLiteral("Before"), yesNo(r.Before)},
        {QStringLiteral("Sunset"), yesNo(r.Sunset)},
        {QStringLiteral("RecurringDaily"), yesNo(r.RecurringDaily)},
        {QStringLiteral("D1_EveryXdays"), number(r.D1_EveryXDays)},
        {QStringLiteral("D2_EveryWeekDay"), yesNo(r.D2_EveryWeekDay)},
        {QStringLiteral("D3_EveryWeekEndDay"), yesNo(r.D3_EveryWeekEndDay)},
        {QStringLiteral("RecurringWeekly"), yesNo(r.RecurringWeekly)},
        {QStringLiteral("W_EveryXweeks"), number(r.W_EveryXWeeks)},
        {QStringLiteral("W_Mon"), yesNo(r.W_Mon)},
        {QStringLiteral("W_Tues"), yesNo(r.W_Tues)},
        {QStringLiteral("W_Wed"), yesNo(r.W_Wed)},
        {QStringLiteral("W_Thurs"), yesNo(r.W_Thurs)},
        {QStringLiteral("W_Fri"), yesNo(r.W_Fri)},
        {QStringLiteral("W_Sat"), yesNo(r.W_Sat)},
        {QStringLiteral("W_Sun"), yesNo(r.W_Sun)},
        {QStringLiteral("RecurringMonthly"), yesNo(r.RecurringMonthly)},
        {QStringLiteral("M1_EveryWhatDay"), number(r.M1_EveryWhatDay)},
        {QStringLiteral("M1_OfEveryXmonths"), number(r.M1_OfEveryXMonths)},
        {QStringLiteral("M2_TheWhatDay"), text(r.M2_TheWhatDay)},
        {QStringLiteral("M2_OfEveryWhatDay"), text(r.M2_OfEveryWhatDay)},
        {QStringLiteral("M2_OfEveryXmonths"), number(r.M2_OfEveryXMonths)},
        {QStringLiteral("RecurringYearly"), yesNo(r.RecurringYearly)},
        {QStringLiteral("Y1_EveryWhatDay"), number(r.Y1_EveryWhatDay)},
        {QStringLiteral("Y1_OfEveryNameofMonth"), text(r.Y1_OfEveryNameofMonth)},
        {QStringLiteral("Y2_TheFirstSecondThirdFourthLast"), text(r.Y2_TheFirstSecondThirdFourthLast)},
        {QStringLiteral("Y2_DayOfWeek"), text(r.Y2_DayofWeek)},
        {QStringLiteral("Y2_OfEveryNameofMonth"), text(r.Y2_OfEveryNameofMonth)},
        {QStringLiteral("ExceptionsGroup_ID"), number(r.ExceptionsGroup_ID)},
        {QStringLiteral("GroupDate"), yesNo(r.GroupDate)},
        {QStringLiteral("Group_ID"), number(r.Group_ID)},
        {QStringLiteral("TheDateThisScheduleWasAdded"), DateText::iso(WallClock::now())},
    };
}

} // namespace

ScheduleRuleTable::ScheduleRuleTable(const QSqlDatabase &db) : m_db(db) {}

bool ScheduleRuleTable::fail(const QString &reason) const
{
    // Returns false so callers can write `exec() || fail(...)`; m_lastError is mutable so the
    // const load can record a reason too.
    m_lastError = reason;
    return false;
}

std::optional<ScheduleRuleTable::Loaded> ScheduleRuleTable::load(int schedulerId) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Scheduler.*, Macros.Macro FROM Scheduler"
                                 " INNER JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
                                 " WHERE Scheduler.Scheduler_ID = ?"));
    query.addBindValue(schedulerId);
    if (!query.exec()) {
        fail(query.lastError().text());
        return std::nullopt;
    }
    // With no row, either the id does not exist or the INNER JOIN found no macro; lastError is not
    // set here, so it may still hold an earlier reason.
    if (!query.next())
        return std::nullopt;
    QString reason;
    const QSqlRecord record = query.record();
    const auto rule = ScheduleRule::fromRecord(record, &reason);
    if (!rule) {
        fail(reason);
        return std::nullopt;
    }
    return Loaded{*rule, record.value(QStringLiteral("Macro")).toString()};
}

std::optional<int> ScheduleRuleTable::save(const ScheduleRule &rule)
{
    // Checked before the transaction is opened, so a rule without a date opens nothing.
    if (!rule.StartDate.isValid()) {
        fail(QStringLiteral("the rule has no start date"));
        return std::nullopt;
    }
    const auto columns = columnsOf(rule);
    QSqlDatabase db = m_db;
    if (!db.transaction()) {
        fail(db.lastError().text());
        return std::nullopt;
    }
    QSqlQuery query(db);
    int id = 0;
    bool ok = true;
    if (rule.Scheduler_ID != 0) {
        QStringList sets;
        for (const auto &column : columns)
            sets << column.first + QStringLiteral(" = ?");
        // If prepare fails, ok stays false, the values are bound anyway and exec is skipped.
        ok = query.prepare(QStringLiteral("UPDATE Scheduler SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE Scheduler_ID = ?"));
        for (const auto &column : columns)
            query.addBindValue(column.second);
        query.addBindValue(rule.Scheduler_ID);
        ok = ok && query.exec();
        // When the UPDATE runs but no row has that id, id stays 0 and the INSERT below adds the
        // rule as a new row.
        if (ok && query.numRowsAffected() == 1)
            id = rule.Scheduler_ID;
    }
    if (ok && id == 0) {
        // A new rule, or one deleted from the day view while the editor had it open.
        QStringList names;
        QStringList marks;
        for (const auto &column : columns) {
            names << column.first;
            marks << QStringLiteral("?");
        }
        ok =
            query.prepare(QStringLiteral("INSERT INTO Scheduler (") + names.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
        for (const auto &column : columns)
            query.addBindValue(column.second);
        ok = ok && query.exec();
        if (ok)
            id = query.lastInsertId().toInt();
    }
    if (!ok) {
        fail(query.lastError().text());
        // A failed prepare or exec on either path ends here, and the rollback leaves the table as
        // it was.
        db.rollback();
        return std::nullopt;
    }
    if (!db.commit()) {
        fail(db.lastError().text());
        db.rollback();
        return std::nullopt;
    }
    return id;
}

bool ScheduleRuleTable::remove(int schedulerId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM Scheduler WHERE Scheduler_ID = ?"));
    query.addBindValue(schedulerId);
    // An id with no row still returns true, because the DELETE succeeds while affecting no row.
    return query.exec() || fail(query.lastError().text());
}

bool ScheduleRuleTable::toggleDisabled(int schedulerId)
{
    QSqlQuery query(m_db);
    // A Null Disabled counts as 0 (active) and becomes 1; any non-zero value becomes 0.
    query.prepare(QStringLiteral("UPDATE Scheduler SET Disabled = CASE WHEN coalesce(Disabled, 0) = 0"
                                 " THEN 1 ELSE 0 END WHERE Scheduler_ID = ?"));
    query.addBindValue(schedulerId);
    return query.exec() || fail(query.lastError().text());
}
