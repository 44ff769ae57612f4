#pragma once

#include "schedulecalculator.h"
#include "schedulerule.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The schedule engine's tables in the configuration database: the rules of Scheduler and the
// occurrence workspace ScheduleWorkspace (one row per rule and next occurrence, its minute in
// StartDateTime). Every value is a bound parameter; minutes are stored as ISO 8601 wall-clock text.
class ScheduleWorkspace
{
public:
    // `db` must stay open while the object is used.
    explicit ScheduleWorkspace(const QSqlDatabase &db);

    struct Rules
    {
        QList<ScheduleRule> rules;
        QList<ScheduleWarning> unreadable; // rows that give no rule, with the reason
    };
    // Every row of Scheduler; nothing when the table cannot be read (the reason in *error).
    std::optional<Rules> readRules(QString *error) const;

    // Empties the workspace and writes the occurrences, in one transaction: either all of them
    // are there afterwards, or the rows of before are kept and *error says why.
    bool replace(const QList<ScheduleOccurrence> &occurrences, QString *error) const;

    // An occurrence of an enabled rule whose macro exists, with the macro's name.
    struct DueOccurrence
    {
        int Scheduler_ID = 0;
        QDateTime StartDateTime; // reading
        QString Macro;
    };
    // Those occurrences, earliest first (rows of one minute in the order they were written).
    std::optional<QList<DueOccurrence>> enabledOccurrences(QString *error) const;

private:
    // Appends one row with the prepared insert.
    static bool AddEventtoDB(QSqlQuery &insert, const ScheduleOccurrence &occurrence);

    QSqlDatabase m_db;
};
