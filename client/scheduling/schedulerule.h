#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <optional>

class QSqlRecord;
struct sqlite3_stmt;

// The kinds of schedule rule, in the order in which a rebuild computes them. A rule is of a kind
// when its columns meet the kind's selection (isOfKind); a rule as the editor writes it meets one.
enum class ScheduleKind
{
    SpecificDate,                                             // one-off
    EveryXDays,                                               // every X days from the start date
    EveryWeekDay,                                             // Monday to Friday
    EveryWeekEndDay,                                          // Saturday and Sunday
    EveryXWeeks,                                              // chosen weekdays of every X weeks
    EveryWhatDayOfEveryXMonths,                               // day N of every X months
    TheWhatDayofEveryWhatDayofEveryXMonths,                   // first..last weekday of every X months
    EveryWhatDayofEveryNameofMonth,                           // day N of a named month every year
    TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth, // first..last weekday of a named month
    GroupDate,                                                // every date of a group, from the start date
};

// One row of table Scheduler: which macro to run, when, and how it repeats. Column names are kept.
// Number columns that are Null read 0, Yes/No columns that are Null read No.
struct ScheduleRule
{
    int Scheduler_ID = 0;
    int Macro_ID = 0;
    QDateTime TheDateThisScheduleWasAdded;

    // First day on which the rule may occur (a wall-clock reading, see wallclock.h); a fixed-time
    // rule carries its time of day here too.
    QDateTime StartDate;
    // The fixed time of day; invalid (Null in the table) marks a rule relative to sunrise or sunset.
    QTime StartTime;
    // Offset from sunrise or sunset (hours and minutes); invalid when the column held no time.
    QTime Hours = QTime(0, 0);
    bool Before = false; // the offset is taken before the sun event
    bool Sunset = false; // the sun event is sunset, else sunrise

    bool RecurringDaily = false;
    int D1_EveryXDays = 0;
    bool D2_EveryWeekDay = false;
    bool D3_EveryWeekEndDay = false;

    bool RecurringWeekly = false;
    int W_EveryXWeeks = 0;
    bool W_Mon = false;
    bool W_Tues = false;
    bool W_Wed = false;
    bool W_Thurs = false;
    bool W_Fri = false;
    bool W_Sat = false;
    bool W_Sun = false;

    bool RecurringMonthly = false;
    int M1_EveryWhatDay = 0;
    int M1_OfEveryXMonths = 0;
    std::optional<QString> M2_TheWhatDay; // "First" ... "Last"; absent (Null) = not this kind
    QString M2_OfEveryWhatDay;            // "Monday" ... "Sunday"
    int M2_OfEveryXMonths = 0;

    bool RecurringYearly = false;
    int Y1_EveryWhatDay = 0;
    QString Y1_OfEveryNameofMonth;                           // "January" ... "December"
    std::optional<QString> Y2_TheFirstSecondThirdFourthLast; // absent (Null) = not this kind
    QString Y2_DayofWeek;
    QString Y2_OfEveryNameofMonth;

    bool GroupDate = false;
    int Group_ID = 0;
    int ExceptionsGroup_ID = 0; // 0: no exceptions group (Null in the table)
    bool Disabled = false;

    bool isSunRelative() const { return !StartTime.isValid(); }
    // Whether the rule occurs on that weekday (Monday 1 ... Sunday 7) of its weeks.
    bool occursOnWeekday(int weekday) const;
    // Whether the rule meets the selection of that kind.
    bool isOfKind(ScheduleKind kind) const;
    // Why the rule can never occur, judged from its own interval and day values (an interval below
    // 1, a day of the month outside 1..31); empty when nothing in them stops it.
    QString neverOccursBecause() const;

    // Reads a row of Scheduler (columns found by name, letter case ignored; missing columns keep
    // their defaults). A value that cannot be read (a StartDate that is no date, a number column
    // holding text) gives no rule and the reason in *error.
    static std::optional<ScheduleRule> fromRecord(const QSqlRecord &record, QString *error = nullptr);
    // Where the columns of a rule sit among the columns of a statement, found once by their names
    // for all the rows the statement gives.
    class StatementColumns
    {
    public:
        explicit StatementColumns(const QStringList &columns);

    private:
        friend struct ScheduleRule;
        struct Places;
        std::shared_ptr<const Places> m_places;
    };
    // Reads the current row of a statement of the SQLite library into this rule, as fromRecord
    // would read it (a whole table is read straight from the library, without a copy of every
    // value of every row into a result set first). False when a value cannot be read, with the
    // reason in *error; the rule is then half read.
    bool readStatement(sqlite3_stmt *statement, const StatementColumns &columns, QString *error = nullptr);
};

// The kinds in the order of a rebuild.
QList<ScheduleKind> scheduleKindsInOrder();
