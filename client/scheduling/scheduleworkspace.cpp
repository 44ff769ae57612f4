#include "scheduleworkspace.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

ScheduleWorkspace::ScheduleWorkspace(const QSqlDatabase &db) : m_db(db) {}

std::optional<ScheduleWorkspace::Rules> ScheduleWorkspace::readRules(QString *error) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Scheduler ORDER BY Scheduler_ID"))) {
        failed(query, error);
        return std::nullopt;
    }
    Rules result;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QString reason;
        if (const auto rule = ScheduleRule::fromRecord(record, &reason))
            result.rules << *rule;
        else
            result.unreadable << ScheduleWarning{record.value(QStringLiteral("Scheduler_ID")).toInt(),
                                                 reason};
    }
    return result;
}

bool ScheduleWorkspace::replace(const QList<ScheduleOccurrence> &occurrences, QString *error) const
{
    QSqlDatabase db = m_db;
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    bool ok = query.exec(QStringLiteral("DELETE FROM ScheduleWorkspace"));
    if (ok) {
        ok = query.prepare(
            QStringLiteral("INSERT INTO ScheduleWorkspace (Scheduler_ID, StartDateTime) VALUES (?, ?)"));
        for (const ScheduleOccurrence &occurrence : occurrences) {
            if (!ok)
                break;
            ok = AddEventtoDB(query, occurrence);
        }
    }
    if (!ok) {
        failed(query, error);
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

std::optional<QList<ScheduleWorkspace::DueOccurrence>>
ScheduleWorkspace::enabledOccurrences(QString *error) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT ScheduleWorkspace.Scheduler_ID, ScheduleWorkspace.StartDateTime, Macros.Macro"
            " FROM (ScheduleWorkspace INNER JOIN Scheduler ON ScheduleWorkspace.Scheduler_ID = "
            "Scheduler.Scheduler_ID)"
            " INNER JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
            " WHERE coalesce(Scheduler.Disabled, 0) = 0"
            " ORDER BY ScheduleWorkspace.StartDateTime, ScheduleWorkspace.rowid"))) {
        failed(query, error);
        return std::nullopt;
    }
    QList<DueOccurrence> rows;
    while (query.next()) {
        const QDateTime start = WallClock::of(DateText::fromIso(query.value(1).toString()));
        if (start.date().isValid())
            rows << DueOccurrence{query.value(0).toInt(), start, query.value(2).toString()};
    }
    return rows;
}

bool ScheduleWorkspace::AddEventtoDB(QSqlQuery &insert, const ScheduleOccurrence &occurrence)
{
    const QDateTime start = WallClock::of(occurrence.StartDateTime);
    insert.bindValue(0, occurrence.Scheduler_ID);
    insert.bindValue(1, DateText::iso(WallClock::of(start.date(), WallClock::minutesOnly(start.time()))));
    return insert.exec();
}
