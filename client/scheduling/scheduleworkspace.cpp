#include "scheduleworkspace.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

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
    Rules result;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Room for every rule at once: ten thousand rules grown into place would be copied many times.
    if (query.exec(QStringLiteral("SELECT count(*) FROM Scheduler")) && query.next())
        result.rules.reserve(query.value(0).toInt());
    // The macro's name comes last, after every column of the rule.
    if (!query.exec(QStringLiteral("SELECT Scheduler.*, Macros.Macro FROM Scheduler"
                                   " LEFT JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
                                   " ORDER BY Scheduler.Scheduler_ID"))) {
        failed(query, error);
        return std::nullopt;
    }
    const QSqlRecord record = query.record();
    const QStringList columns = ScheduleRule::columnNames(record);
    const int macroColumn = record.count() - 1;
    const int idColumn = record.indexOf(QStringLiteral("Scheduler_ID"));
    while (query.next()) {
        QString reason;
        if (auto rule = ScheduleRule::fromQuery(query, columns, &reason)) {
            if (!query.isNull(macroColumn))
                result.macroOf.insert(rule->Scheduler_ID, query.value(macroColumn).toString());
            result.rules.append(std::move(*rule));
        } else {
            result.unreadable << ScheduleWarning{query.value(idColumn).toInt(), reason};
        }
    }
    return result;
}

bool ScheduleWorkspace::replace(const QList<ScheduleOccurrence> &occurrences, QString *error,
                                Transaction transaction) const
{
    QSqlDatabase db = m_db;
    const bool own = transaction == Transaction::Own;
    if (own && !db.transaction()) {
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
        if (own)
            db.rollback();
        return false;
    }
    if (own && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QList<ScheduleWorkspace::DueOccurrence>
ScheduleWorkspace::enabledOccurrences(const Rules &rules, const QList<ScheduleOccurrence> &occurrences)
{
    QHash<int, const ScheduleRule *> ruleOf;
    for (const ScheduleRule &rule : rules.rules)
        ruleOf.insert(rule.Scheduler_ID, &rule);
    QList<DueOccurrence> due;
    for (const ScheduleOccurrence &occurrence : occurrences) {
        const ScheduleRule *rule = ruleOf.value(occurrence.Scheduler_ID);
        const auto macro = rules.macroOf.constFind(occurrence.Scheduler_ID);
        const QDateTime start = storedMinute(occurrence);
        if (rule && !rule->Disabled && macro != rules.macroOf.constEnd() && start.date().isValid())
            due << DueOccurrence{occurrence.Scheduler_ID, start, *macro};
    }
    std::stable_sort(due.begin(), due.end(), [](const DueOccurrence &a, const DueOccurrence &b) {
        return a.StartDateTime < b.StartDateTime;
    });
    return due;
}

QDateTime ScheduleWorkspace::storedMinute(const ScheduleOccurrence &occurrence)
{
    const QDateTime start = WallClock::of(occurrence.StartDateTime);
    return WallClock::of(start.date(), WallClock::minutesOnly(start.time()));
}

bool ScheduleWorkspace::AddEventtoDB(QSqlQuery &insert, const ScheduleOccurrence &occurrence)
{
    insert.bindValue(0, occurrence.Scheduler_ID);
    insert.bindValue(1, DateText::iso(storedMinute(occurrence)));
    return insert.exec();
}
