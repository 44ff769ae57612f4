#include "scheduleworkspace.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>

#include <algorithm>
#include <sqlite3.h>

namespace {

// A statement of the SQLite library, finalised when it goes.
class Statement
{
public:
    Statement(sqlite3 *connection, const char *sql)
    {
        if (sqlite3_prepare_v2(connection, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_statement != nullptr; }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
};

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
    // Ten thousand rules of nearly forty columns: read straight from the SQLite library, which the
    // SQL module would first copy value by value into a result set.
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                              ? *static_cast<sqlite3 *const *>(handle.constData())
                              : nullptr;
    if (!connection) {
        if (error)
            *error = QStringLiteral("the configuration database is not open");
        return std::nullopt;
    }
    const auto failedHere = [&] {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(connection));
        return std::nullopt;
    };
    Rules result;
    // Room for every rule at once: ten thousand rules grown into place would be moved many times.
    Statement count(connection, "SELECT count(*) FROM Scheduler");
    if (count.ok() && sqlite3_step(count.get()) == SQLITE_ROW)
        result.rules.reserve(sqlite3_column_int(count.get(), 0));
    // The macro's name comes last, after every column of the rule.
    Statement rows(connection, "SELECT Scheduler.*, Macros.Macro FROM Scheduler"
                               " LEFT JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
                               " ORDER BY Scheduler.Scheduler_ID");
    if (!rows.ok())
        return failedHere();
    QStringList columns;
    const int columnCount = sqlite3_column_count(rows.get());
    for (int i = 0; i < columnCount; ++i)
        columns << QString::fromUtf8(sqlite3_column_name(rows.get(), i));
    const int macroColumn = columnCount - 1;
    const qsizetype idColumn = columns.indexOf(QStringLiteral("Scheduler_ID"));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        QString reason;
        if (auto rule = ScheduleRule::fromStatement(rows.get(), columns, &reason)) {
            if (sqlite3_column_type(rows.get(), macroColumn) != SQLITE_NULL)
                result.macroOf.insert(rule->Scheduler_ID,
                                      QString::fromUtf8(reinterpret_cast<const char *>(
                                                            sqlite3_column_text(rows.get(), macroColumn)),
                                                        sqlite3_column_bytes(rows.get(), macroColumn)));
            result.rules.append(std::move(*rule));
        } else {
            result.unreadable << ScheduleWarning{idColumn < 0 ? 0 : sqlite3_column_int(rows.get(), int(idColumn)),
                                                 reason};
        }
    }
    if (step != SQLITE_DONE)
        return failedHere();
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
