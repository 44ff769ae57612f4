#pragma once

#include "schedulerule.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The schedule editor's and the day view's writes and reads of single rows of table Scheduler.
// Every value is a bound parameter; every failure comes back with the database's reason.
class ScheduleRuleTable
{
public:
    // `db` must stay open while the object is used.
    explicit ScheduleRuleTable(const QSqlDatabase &db);

    // A rule with the name of its macro, as the editor loads it.
    struct Loaded
    {
        ScheduleRule rule;
        QString Macro;
    };
    // The rule with that id whose macro exists; nothing when there is none (or the read failed,
    // then lastError() says why).
    std::optional<Loaded> load(int schedulerId) const;

    // Stores the rule in one transaction and gives its Scheduler_ID. A rule with an id updates that
    // row in place, keeping its Disabled state; a rule without one (or whose row is gone) is added.
    // TheDateThisScheduleWasAdded is set to the present reading. Nothing when the write failed:
    // the transaction is rolled back and lastError() says why.
    std::optional<int> save(const ScheduleRule &rule);

    bool remove(int schedulerId);
    // Suspends an active rule or resumes a suspended one.
    bool toggleDisabled(int schedulerId);

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &reason) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
