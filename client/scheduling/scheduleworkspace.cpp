#include "scheduleworkspace.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <sqlite3.h>
#include <vector>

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

// The SQLite connection under a database of the SQL module; null when it is not open.
sqlite3 *connectionOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3 *const *>(handle.constData())
               : nullptr;
}

// The stored form of a minute, "yyyy-MM-ddTHH:mm:ss", written into `out` (20 bytes); its length.
// A moment the fixed form cannot hold goes the long way round.
int storedText(const QDateTime &minute, char *out, QByteArray *longForm)
{
    const QDate date = minute.date();
    const QTime time = minute.time();
    if (!date.isValid() || !time.isValid() || date.year() < 0 || date.year() > 9999) {
        *longForm = DateText::iso(minute).toUtf8();
        return -1;
    }
    const int fields[] = {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    const char separators[] = {'-', '-', 'T', ':', ':', '\0'};
    char *p = out;
    for (int f = 0; f < 6; ++f) {
        int value = fields[f];
        for (int d = widths[f] - 1; d >= 0; --d) {
            p[d] = char('0' + value % 10);
            value /= 10;
        }
        p += widths[f];
        *p++ = separators[f];
    }
    return 19;
}

} // namespace

ScheduleWorkspace::ScheduleWorkspace(const QSqlDatabase &db) : m_db(db) {}

std::optional<ScheduleWorkspace::Rules> ScheduleWorkspace::readRules(QString *error) const
{
    // Ten thousand rules of nearly forty columns: read straight from the SQLite library, which the
    // SQL module would first copy value by value into a result set.
    sqlite3 *connection = connectionOf(m_db);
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
    if (count.ok() && sqlite3_step(count.get()) == SQLITE_ROW) {
        const int rules = sqlite3_column_int(count.get(), 0);
        result.rules.reserve(rules);
        result.macros.reserve(rules);
    }
    // The macro's name comes last, after every column of the rule.
    Statement rows(connection, "SELECT Scheduler.*, Macros.Macro FROM Scheduler"
                               " LEFT JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
                               " ORDER BY Scheduler.Scheduler_ID");
    if (!rows.ok())
        return failedHere();
    QStringList names;
    const int columnCount = sqlite3_column_count(rows.get());
    for (int i = 0; i < columnCount; ++i)
        names << QString::fromUtf8(sqlite3_column_name(rows.get(), i));
    const ScheduleRule::StatementColumns columns(names);
    const int macroColumn = columnCount - 1;
    const qsizetype idColumn = names.indexOf(QStringLiteral("Scheduler_ID"));
    // Many rules run the same macro: its name is made once and shared (by its stored bytes).
    QHash<int, QPair<QByteArray, QString>> macroNames;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        QString reason;
        ScheduleRule &rule = result.rules.emplaceBack();
        if (!rule.readStatement(rows.get(), columns, &reason)) {
            result.rules.removeLast();
            result.unreadable << ScheduleWarning{
                idColumn < 0 ? 0 : sqlite3_column_int(rows.get(), int(idColumn)), reason};
            continue;
        }
        if (sqlite3_column_type(rows.get(), macroColumn) == SQLITE_NULL) {
            result.macros.emplaceBack();
            continue;
        }
        const QByteArrayView macro(
            reinterpret_cast<const char *>(sqlite3_column_text(rows.get(), macroColumn)),
            sqlite3_column_bytes(rows.get(), macroColumn));
        auto name = macroNames.find(rule.Macro_ID);
        if (name == macroNames.end() || name->first != macro)
            name = macroNames.insert(rule.Macro_ID, {macro.toByteArray(), QString::fromUtf8(macro)});
        result.macros.emplaceBack(name->second);
    }
    if (step != SQLITE_DONE)
        return failedHere();
    return result;
}

bool ScheduleWorkspace::replace(const QList<ScheduleOccurrence> &occurrences, QString *error,
                                Transaction transaction) const
{
    sqlite3 *connection = connectionOf(m_db);
    if (!connection) {
        if (error)
            *error = QStringLiteral("the configuration database is not open");
        return false;
    }
    QSqlDatabase db = m_db;
    const bool own = transaction == Transaction::Own;
    if (own && !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    const bool ok = write(connection, occurrences);
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(connection));
    if (!ok) {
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

bool ScheduleWorkspace::write(sqlite3 *connection, const QList<ScheduleOccurrence> &occurrences)
{
    // The tick rebuilds the day at every minute that starts a macro, and finds every row as it
    // was: a table that holds the occurrences already, in their order (the day view lists the
    // occurrences of one minute in that order), is not written again. Any difference rewrites it.
    {
        Statement rows(connection, "SELECT Scheduler_ID, StartDateTime, Macro IS NULL FROM ScheduleWorkspace"
                                   " ORDER BY rowid");
        if (!rows.ok())
            return false;
        qsizetype stored = 0;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            if (stored == occurrences.size() || !holds(rows.get(), occurrences.at(stored)))
                break;
            ++stored;
        }
        if (step == SQLITE_DONE && stored == occurrences.size())
            return true;
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            return false;
    }
    // Every row goes through one prepared insert of the SQLite library, its values bound as they
    // are: the SQL module's binding would make a variant and a text copy of each.
    Statement wipe(connection, "DELETE FROM ScheduleWorkspace");
    Statement insert(connection, "INSERT INTO ScheduleWorkspace (Scheduler_ID, StartDateTime) VALUES (?, ?)");
    if (!wipe.ok() || !insert.ok() || sqlite3_step(wipe.get()) != SQLITE_DONE)
        return false;
    for (const ScheduleOccurrence &occurrence : occurrences) {
        if (!AddEventtoDB(insert.get(), occurrence))
            return false;
    }
    return true;
}

bool ScheduleWorkspace::holds(sqlite3_stmt *row, const ScheduleOccurrence &occurrence)
{
    char text[20];
    QByteArray longForm;
    const int length = storedText(storedMinute(occurrence), text, &longForm);
    const QByteArrayView expected = length < 0 ? QByteArrayView(longForm) : QByteArrayView(text, length);
    return sqlite3_column_type(row, 0) == SQLITE_INTEGER &&
           sqlite3_column_int64(row, 0) == occurrence.Scheduler_ID &&
           sqlite3_column_type(row, 1) == SQLITE_TEXT &&
           QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(row, 1)),
                          sqlite3_column_bytes(row, 1)) == expected &&
           sqlite3_column_int(row, 2) == 1;
}

QList<ScheduleWorkspace::DueOccurrence>
ScheduleWorkspace::enabledOccurrences(const Rules &rules, const QList<ScheduleOccurrence> &occurrences)
{
    // The rules come in the order of their keys: a rule is found by halving, without a table of
    // ten thousand entries; rules in any other order are looked up through one.
    const QList<ScheduleRule> &all = rules.rules;
    const bool inKeyOrder =
        std::adjacent_find(all.cbegin(), all.cend(), [](const ScheduleRule &a, const ScheduleRule &b) {
            return a.Scheduler_ID >= b.Scheduler_ID;
        }) == all.cend();
    QHash<int, qsizetype> placeOf;
    if (!inKeyOrder) {
        for (qsizetype i = 0; i < all.size(); ++i)
            placeOf.insert(all.at(i).Scheduler_ID, i);
    }
    const auto find = [&](int id) -> qsizetype {
        if (!inKeyOrder)
            return placeOf.value(id, -1);
        const auto it = std::lower_bound(all.cbegin(), all.cend(), id, [](const ScheduleRule &rule, int key) {
            return rule.Scheduler_ID < key;
        });
        return it != all.cend() && it->Scheduler_ID == id ? it - all.cbegin() : -1;
    };

    // Earliest first, occurrences of one minute in the order they were written: sorted by minute
    // and place, then made in that order.
    struct Due
    {
        qint64 minute;
        qsizetype occurrence;
        qsizetype rule;
        bool operator<(const Due &other) const
        {
            return minute != other.minute ? minute < other.minute : occurrence < other.occurrence;
        }
    };
    std::vector<Due> order;
    order.reserve(size_t(occurrences.size()));
    for (qsizetype i = 0; i < occurrences.size(); ++i) {
        const qsizetype rule = find(occurrences.at(i).Scheduler_ID);
        if (rule < 0 || all.at(rule).Disabled || rule >= rules.macros.size() || !rules.macros.at(rule))
            continue;
        const QDateTime start = storedMinute(occurrences.at(i));
        if (start.date().isValid())
            order.push_back({start.toMSecsSinceEpoch(), i, rule});
    }
    std::sort(order.begin(), order.end());
    QList<DueOccurrence> due;
    due.reserve(qsizetype(order.size()));
    for (const Due &d : order) {
        const ScheduleOccurrence &occurrence = occurrences.at(d.occurrence);
        due << DueOccurrence{occurrence.Scheduler_ID, storedMinute(occurrence), *rules.macros.at(d.rule)};
    }
    return due;
}

QDateTime ScheduleWorkspace::storedMinute(const ScheduleOccurrence &occurrence)
{
    const QDateTime start = WallClock::of(occurrence.StartDateTime);
    return WallClock::of(start.date(), WallClock::minutesOnly(start.time()));
}

bool ScheduleWorkspace::AddEventtoDB(sqlite3_stmt *insert, const ScheduleOccurrence &occurrence)
{
    char text[20];
    QByteArray longForm;
    const int length = storedText(storedMinute(occurrence), text, &longForm);
    sqlite3_reset(insert);
    return sqlite3_bind_int(insert, 1, occurrence.Scheduler_ID) == SQLITE_OK &&
           (length < 0
                ? sqlite3_bind_text(insert, 2, longForm.constData(), int(longForm.size()), SQLITE_STATIC)
                : sqlite3_bind_text(insert, 2, text, length, SQLITE_STATIC)) == SQLITE_OK &&
           sqlite3_step(insert) == SQLITE_DONE;
}
