#pragma once

#include "schedulecalculator.h"
#include "schedulerule.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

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
        // The name of each rule's macro, at the rule's place; none when the macro does not exist.
        QList<std::optional<QString>> macros;
    };
    // Every row of Scheduler with its macro's name, in one query; nothing when the table cannot be
    // read (the reason in *error).
    std::optional<Rules> readRules(QString *error) const;

    // Empties the workspace and writes the occurrences, in one transaction (a workspace that holds
    // them already, in their order, is left as it is): either all of them are there afterwards,
    // or the rows of before are kept and *error says why. Within a transaction the caller has
    // begun, that transaction is used, and the caller commits it or rolls it back.
    enum class Transaction
    {
        Own,
        Caller
    };
    bool replace(const QList<ScheduleOccurrence> &occurrences, QString *error,
                 Transaction transaction = Transaction::Own) const;

    // An occurrence of an enabled rule whose macro exists, with the macro's name.
    struct DueOccurrence
    {
        int Scheduler_ID = 0;
        QDateTime StartDateTime; // reading
        QString Macro;
    };
    // Those among the occurrences just written, earliest first (occurrences of one minute in the
    // order they were written), as the workspace holds them: without reading it back.
    static QList<DueOccurrence> enabledOccurrences(const Rules &rules,
                                                   const QList<ScheduleOccurrence> &occurrences);

private:
    // Writes the workspace's rows within the open transaction; false when the database failed.
    static bool write(sqlite3 *connection, const QList<ScheduleOccurrence> &occurrences);
    // Whether a stored row (Scheduler_ID, StartDateTime, Macro IS NULL) holds the occurrence as it
    // would be written.
    static bool holds(sqlite3_stmt *row, const ScheduleOccurrence &occurrence);
    // Appends one row with the prepared insert.
    static bool AddEventtoDB(sqlite3_stmt *insert, const ScheduleOccurrence &occurrence);
    // The minute an occurrence is stored as.
    static QDateTime storedMinute(const ScheduleOccurrence &occurrence);

    QSqlDatabase m_db;
};
