/*
 * Reads one rule from a row of table Scheduler and answers questions about a rule: which kinds it
 * matches and why it can never occur. Two sources share one path: fromRecord wraps a QSqlRecord in
 * RecordValues, readStatement wraps the current SQLite row in StatementValues, and both hand it to
 * readRule, which asks a RuleReader for every column in table order. The reader converts through
 * the Values type, whose shortcuts read whole numbers, Null and common date and time texts
 * straight from SQLite values and otherwise fall back to a QVariant. Column places come from
 * placesOf by name, once per record or once per StatementColumns.
 */
#include "schedulerule.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlField>
#include <QSqlRecord>

#include <array>
#include <climits>
#include <sqlite3.h>

// Weekdays are numbered Monday 1 to Sunday 7, the numbering of QDate::dayOfWeek; 0, 8 or any other
// number gives false.
bool ScheduleRule::occursOnWeekday(int weekday) const
{
    switch (weekday) {
    case 1:
        return W_Mon;
    case 2:
        return W_Tues;
    case 3:
        return W_Wed;
    case 4:
        return W_Thurs;
    case 5:
        return W_Fri;
    case 6:
        return W_Sat;
    case 7:
        return W_Sun;
    default:
        return false;
    }
}

// The tests don't exclude one another: a daily rule with D1_EveryXDays 2 and D2_EveryWeekDay set
// matches both EveryXDays and EveryWeekDay. The second monthly kind and the second yearly kind
// hang only on a non-Null text being present, even an empty one.
bool ScheduleRule::isOfKind(ScheduleKind kind) const
{
    switch (kind) {
    case ScheduleKind::SpecificDate:
        return !RecurringDaily && !RecurringWeekly && !RecurringMonthly && !RecurringYearly && !GroupDate;
    case ScheduleKind::EveryXDays:
        return RecurringDaily && D1_EveryXDays != 0;
    case ScheduleKind::EveryWeekDay:
        return RecurringDaily && D2_EveryWeekDay;
    case ScheduleKind::EveryWeekEndDay:
        return RecurringDaily && D3_EveryWeekEndDay;
    case ScheduleKind::EveryXWeeks:
        return RecurringWeekly && W_EveryXWeeks != 0;
    case ScheduleKind::EveryWhatDayOfEveryXMonths:
        return RecurringMonthly && M1_EveryWhatDay != 0 && M1_OfEveryXMonths != 0;
    case ScheduleKind::TheWhatDayofEveryWhatDayofEveryXMonths:
        return RecurringMonthly && M2_TheWhatDay.has_value();
    case ScheduleKind::EveryWhatDayofEveryNameofMonth:
        return RecurringYearly && Y1_EveryWhatDay != 0;
    case ScheduleKind::TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth:
        return RecurringYearly && Y2_TheFirstSecondThirdFourthLast.has_value();
    case ScheduleKind::GroupDate:
        return GroupDate && !RecurringDaily && !RecurringWeekly && !RecurringMonthly && !RecurringYearly;
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // ScheduleKind.
    return false;
}

// An empty text means no reason was found; the checks run in order and the first one that matches
// is returned. Yearly, weekly-day and group rules are never reported here, and neither are
// interval checks on the second yearly form.
QString ScheduleRule::neverOccursBecause() const
{
    // A weekday or weekend-day daily rule ignores the interval, so 0 days only counts when both
    // are off: daily, D1_EveryXDays 0, neither flag gives "a daily interval of 0 days".
    if (RecurringDaily && !D2_EveryWeekDay && !D3_EveryWeekEndDay && D1_EveryXDays < 1)
        return QStringLiteral("a daily interval of %1 days (1 or more is needed)").arg(D1_EveryXDays);
    if (RecurringWeekly && W_EveryXWeeks < 1)
        return QStringLiteral("a weekly interval of %1 weeks (1 or more is needed)").arg(W_EveryXWeeks);
    if (RecurringMonthly && M2_TheWhatDay.has_value() && M2_OfEveryXMonths < 1)
        return QStringLiteral("a monthly interval of %1 months (1 or more is needed)").arg(M2_OfEveryXMonths);
    // The first monthly form is assumed whenever M2_TheWhatDay is Null: day 32 with an interval of
    // 1 gives "day 32 of the month (1 to 31 is needed)".
    if (RecurringMonthly && !M2_TheWhatDay.has_value()) {
        if (M1_EveryWhatDay < 1 || M1_EveryWhatDay > 31)
            return QStringLiteral("day %1 of the month (1 to 31 is needed)").arg(M1_EveryWhatDay);
        if (M1_OfEveryXMonths < 1)
            return QStringLiteral("a monthly interval of %1 months (1 or more is needed)")
                .arg(M1_OfEveryXMonths);
    }
    return {};
}

// The same ten kinds isOfKind handles, in the order of its switch.
QList<ScheduleKind> scheduleKindsInOrder()
{
    return {ScheduleKind::SpecificDate,
            ScheduleKind::EveryXDays,
            ScheduleKind::EveryWeekDay,
            ScheduleKind::EveryWeekEndDay,
            ScheduleKind::EveryXWeeks,
            ScheduleKind::EveryWhatDayOfEveryXMonths,
            ScheduleKind::TheWhatDayofEveryWhatDayofEveryXMonths,
            ScheduleKind::EveryWhatDayofEveryNameofMonth,
            ScheduleKind::TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth,
            ScheduleKind::GroupDate};
}

namespace {

// A text is a QStringView, or the UTF-8 bytes of a stored value as a QLatin1String: a byte beyond
// ASCII matches no digit or separator in either.
template <typename View> char16_t charAt(View text, qsizetype pos)
{
    return text.at(pos).unicode();
}

// The two-digit (or one-digit, where `digits` allows) number at text[pos..]; -1 when none.

template <typename View> int digitsAt(View text, qsizetype pos, int digits)
{
    // Exactly `digits` characters must be decimal digits, with no sign or space: "07" with 2
    // digits gives 7, "7a" gives -1, and a text too short gives -1 before anything is read.
    if (pos + digits > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const char16_t c = charAt(text, pos + k);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "HH:mm" or "HH:mm:ss" (the hour may have one digit) at text[pos..] to the end; invalid otherwise.
template <typename View> QTime clockText(View text, qsizetype pos)
{
    // The hour has one digit only when a colon follows it: "7:30" reads hour 7, "07:30" reads two
    // digits.
    const int hourDigits = (pos + 1 < text.size() && charAt(text, pos + 1) == u':') ? 1 : 2;
    const int hour = digitsAt(text, pos, hourDigits);
    pos += hourDigits;
    // Hours are not range-checked here; QTime(25, 0, 0) is invalid, so the constructor below turns
    // such a text into an invalid time.
    if (hour < 0 || pos >= text.size() || charAt(text, pos) != u':')
        return {};
    // The minute is read before its result is checked; a -1 from a short or non-digit text is
    // caught at the end. The step of 3 skips the colon and two minute digits.
    const int minute = digitsAt(text, pos + 1, 2);
    pos += 3;
    int second = 0;
    if (pos < text.size()) {
        // Seconds are accepted only as exactly ":ss" running to the end, so "07:30 ", "07:30:" and
        // "07:30:5" are all invalid.
        if (charAt(text, pos) != u':' || pos + 3 != text.size())
            return {};
        second = digitsAt(text, pos + 1, 2);
    }
    return minute < 0 || second < 0 ? QTime() : QTime(hour, minute, second);
}

// The common stored forms "yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss]" read without a format parser,
// as wall-clock fields; invalid for anything else.
template <typename View> QDateTime commonWallClockText(View t)
{
    // Fixed positions: dashes at 4 and 7, four year digits, two month and two day digits. QDate
    // rejects month 13 or a day past the month's end; a time zone suffix after the time makes the
    // whole text invalid here.
    if (t.size() >= 10 && charAt(t, 4) == u'-' && charAt(t, 7) == u'-') {
        const int year = digitsAt(t, 0, 4);
        const int month = digitsAt(t, 5, 2);
        const int day = digitsAt(t, 8, 2);
        const QDate date(year, month, day);
        if (year >= 0 && month >= 0 && day >= 0 && date.isValid()) {
            if (t.size() == 10)
                return WallClock::of(date);
            if (charAt(t, 10) == u'T' || charAt(t, 10) == u' ') {
                const QTime time = clockText(t, 11);
                if (time.isValid())
                    return WallClock::of(date, time);
            }
        }
    }
    return {};
}

// A stored date and time as wall-clock fields: the common forms, else the ISO reader.
QDateTime wallClockText(const QString &text)
{
    // Any other form, such as one with a zone or fractions, goes to DateText::fromIso; only its
    // date has to be valid, and the result is passed through WallClock::of like the common forms.
    const QDateTime common = commonWallClockText(QStringView(text));
    if (common.isValid())
        return common;
    const QDateTime m = DateText::fromIso(text);
    return m.date().isValid() ? WallClock::of(m) : QDateTime();
}

// The columns of Scheduler that make a rule, in the order of the table (the order they are read).
enum Column
{
    Scheduler_ID,
    Macro_ID,
    StartDate,
    StartTime,
    Hours,
    Before,
    Sunset,
    RecurringDaily,
    D1_EveryXDays,
    D2_EveryWeekDay,
    D3_EveryWeekEndDay,
    RecurringWeekly,
    W_EveryXWeeks,
    W_Mon,
    W_Tues,
    W_Wed,
    W_Thurs,
    W_Fri,
    W_Sat,
    W_Sun,
    RecurringMonthly,
    M1_EveryWhatDay,
    M1_OfEveryXMonths,
    M2_TheWhatDay,
    M2_OfEveryWhatDay,
    M2_OfEveryXMonths,
    RecurringYearly,
    Y1_EveryWhatDay,
    Y1_OfEveryNameofMonth,
    Y2_TheFirstSecondThirdFourthLast,
    Y2_DayofWeek,
    Y2_OfEveryNameofMonth,
    Disabled,
    ExceptionsGroup_ID,
    GroupDate,
    Group_ID,
    TheDateThisScheduleWasAdded,
    // Not a column but the count that sizes ColumnNames and every places array; it has to stay
    // last.
    ColumnCount
};

// Indexed by Column, so each name must sit at the same position as its enumerator; fail() also
// uses these names in its messages.
constexpr const char *ColumnNames[ColumnCount] = {"Scheduler_ID",
                                                  "Macro_ID",
                                                  "StartDate",
                                                  "StartTime",
                                                  "Hours",
                                                  "Before",
                                                  "Sunset",
                                                  "RecurringDaily",
                                                  "D1_EveryXDays",
                                                  "D2_EveryWeekDay",
                                                  "D3_EveryWeekEndDay",
                                                  "RecurringWeekly",
                                                  "W_EveryXWeeks",
                                                  "W_Mon",
                                                  "W_Tues",
                                                  "W_Wed",
                                                  "W_Thurs",
                                                  "W_Fri",
                                                  "W_Sat",
                                                  "W_Sun",
                                                  "RecurringMonthly",
                                                  "M1_EveryWhatDay",
                                                  "M1_OfEveryXMonths",
                                                  "M2_TheWhatDay",
                                                  "M2_OfEveryWhatDay",
                                                  "M2_OfEveryXMonths",
                                                  "RecurringYearly",
                                                  "Y1_EveryWhatDay",
                                                  "Y1_OfEveryNameofMonth",
                                                  "Y2_TheFirstSecondThirdFourthLast",
                                                  "Y2_DayofWeek",
                                                  "Y2_OfEveryNameofMonth",
                                                  "Disabled",
                                                  "ExceptionsGroup_ID",
                                                  "GroupDate",
                                                  "Group_ID",
                                                  "TheDateThisScheduleWasAdded"};

// Where each column sits among `names` (letter case ignored), -1 when missing. A row of the whole
// table lists its columns nearly in the order they are read: the place after the last column found
// is tried first, then the first column of that name.
std::array<int, ColumnCount> placesOf(const QStringList &names)
{
    // Columns missing from `names` get -1 and leave `next` where it was. Example with names
    // {"Macro_ID", "Scheduler_ID"}: Scheduler_ID is tried at 0, missed, found by the scan at 1, so
    // next becomes 2; Macro_ID is tried at 2, out of range, scanned to 0.
    std::array<int, ColumnCount> places{};
    qsizetype next = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        const QLatin1String name(ColumnNames[c]);
        qsizetype i = next;
        if (i >= names.size() || names.at(i).compare(name, Qt::CaseInsensitive) != 0) {
            i = -1;
            for (qsizetype k = 0; k < names.size() && i < 0; ++k) {
                if (names.at(k).compare(name, Qt::CaseInsensitive) == 0)
                    i = k;
            }
        }
        places[c] = int(i);
        if (i >= 0)
            next = i + 1;
    }
    return places;
}

// Turns the values of one row into a rule's fields, collecting the first failure. `Values` gives
// the value of a column: value(column) as the SQL module would give it (a null value when the
// column is missing), and may answer the common stored forms itself without making a QVariant.
template <typename Values> class RuleReader
{
public:
    // Holds a reference: the values object must live as long as the reader, as it does inside
    // readRule.
    explicit RuleReader(Values &values) : m_values(values) {}

    // Empty until the first failure; later failures never replace it.
    QString error;

    // The integer shortcut answers first, so for a SQLite row a stored whole number or Null is
    // settled here, and a number outside int fails rather than wrapping.
    int number(Column column)
    {
        if (const std::optional<qlonglong> n = m_values.integer(column)) {
            if (*n >= INT_MIN && *n <= INT_MAX)
                return int(*n);
            fail(column, QStringLiteral("is no whole number"));
            return 0;
        }
        const QVariant v = m_values.value(column);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            const qlonglong n = v.toLongLong();
            if (n >= INT_MIN && n <= INT_MAX)
                return int(n);
        }
        // Null, a missing column or blank text read 0 with no error; numbers outside int come here
        // too and fail below through their text.
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return 0;
        bool ok = false;
        // Surrounding spaces are allowed: " 12 " reads 12, while "abc" or "12x" fails and yields
        // 0.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX) {
            fail(column, QStringLiteral("is no whole number"));
            return 0;
        }
        return int(n);
    }

    // Never fails: a number reads as nonzero, and text reads true only as "true" or "yes" in any
    // letter case, so "-1" is true and "no" or "on" is false.
    bool yesNo(Column column)
    {
        if (const std::optional<qlonglong> n = m_values.integer(column))
            return *n != 0;
        const QVariant v = m_values.value(column);
        if (v.isNull())
            return false;
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong() != 0;
        const QString text = v.toString().trimmed();
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n != 0;
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }

    // A Null or missing column gives an empty text, so these fields can't tell Null from empty,
    // unlike optionalText.
    QString text(Column column) { return m_values.value(column).toString(); }

    // Only Null or a missing column gives nothing; an empty stored text is still a value, which is
    // what isOfKind tests for the second monthly and yearly forms.
    std::optional<QString> optionalText(Column column)
    {
        const QVariant v = m_values.value(column);
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    }

    // A valid date is enough to succeed. A QDate value goes through its ISO text to the common
    // forms. With `required` false a Null or missing value returns an invalid moment silently, but
    // a present unreadable value still fails.
    QDateTime moment(Column column, bool required)
    {
        QDateTime m = m_values.commonMoment(column);
        if (m.isValid())
            return m;
        const QVariant v = m_values.value(column);
        if (v.metaType().id() == QMetaType::QDateTime)
            m = WallClock::of(v.toDateTime());
        else if (!v.isNull())
            m = wallClockText(v.toString().trimmed());
        if (m.date().isValid())
            return m;
        if (required || !v.isNull())
            fail(column, QStringLiteral("is no date"));
        return {};
    }

    // A time of day written "HH:MM", "HH:MM:SS" or as a full date and time; invalid when Null or empty.
    QTime timeOfDay(Column column)
    {
        // Null or empty gives an invalid time without an error, so StartTime and Hours may be
        // absent; "18:45" reads 18:45:00, and a full date and time gives only its time.
        const QTime common = m_values.commonTime(column);
        if (common.isValid())
            return common;
        const QVariant v = m_values.value(column);
        if (v.metaType().id() == QMetaType::QTime || v.metaType().id() == QMetaType::QDateTime)
            return v.toTime();
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return {};
        const QTime time = clockText(QStringView(t), 0);
        if (time.isValid())
            return time;
        // Used only when the time form failed; both date and time of the parsed text must be valid
        // before its time is taken.
        const QDateTime full = DateText::fromIso(t);
        if (full.date().isValid() && full.time().isValid())
            return full.time();
        fail(column, QStringLiteral("is no time of day"));
        return {};
    }

private:
    // Keeps only the first failure, in readRule's column order, e.g. "column StartDate is no
    // date".
    void fail(Column column, const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("column %1 %2").arg(QLatin1String(ColumnNames[column]), what);
    }

    Values &m_values;
};

// The values of a record; it has no short cuts.
class RecordValues
{
public:
    // The names are gathered once per record; the record is held by reference and has to outlive
    // this object.
    explicit RecordValues(const QSqlRecord &record) : m_record(record)
    {
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        m_places = placesOf(names);
    }

    QVariant value(Column column) const
    {
        const int i = m_places[column];
        return i < 0 ? QVariant() : m_record.value(i);
    }
    // These answer nothing, so RuleReader always takes the QVariant path for a record.
    std::optional<qlonglong> integer(Column) const { return std::nullopt; }
    QDateTime commonMoment(Column) const { return {}; }
    QTime commonTime(Column) const { return {}; }

private:
    const QSqlRecord &m_record;
    std::array<int, ColumnCount> m_places;
};

// The current row of a statement of the SQLite library. Whole numbers, Null and the common stored
// date and time forms are read from the library's own values; everything else goes the way of the
// SQL module (numbers as numbers, text as text, Null as a null value). Each column's value is
// fetched once for the row (the statement is used by this thread only).
class StatementValues
{
public:
    // A column the statement lacks gets nullptr, which every accessor reads as missing. The value
    // pointers belong to the current row, so this object is only good until the statement moves
    // on.
    StatementValues(sqlite3_stmt *statement, const std::array<int, ColumnCount> &places)
    {
        for (int c = 0; c < ColumnCount; ++c)
            m_values[c] = places[c] < 0 ? nullptr : sqlite3_column_value(statement, places[c]);
    }

    QVariant value(Column column) const
    {
        sqlite3_value *v = m_values[column];
        if (!v)
            return {};
        // Integers come as qlonglong, floats as double, blobs as QByteArray and text decoded from
        // UTF-8.
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(v));
        case SQLITE_NULL:
            // A QString-typed value with no data, which isNull() reports, so RuleReader treats it
            // as Null just as for a record.
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
        }
    }

    // A whole number stored as one; a Null reads 0 as well. Nothing for any other value.
    std::optional<qlonglong> integer(Column column) const
    {
        sqlite3_value *v = m_values[column];
        // A missing column gives nothing here; RuleReader then gets a null QVariant and reads 0
        // anyway.
        if (!v)
            return std::nullopt;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_value_int64(v));
        case SQLITE_NULL:
            return 0;
        default:
            return std::nullopt;
        }
    }

    // A text in one of the common forms, read from its bytes; invalid for anything else.
    QDateTime commonMoment(Column column) const
    {
        // Only values stored as text take this path; integers, floats and blobs fall through to
        // value().
        const QLatin1String t = textOf(column);
        return t.isEmpty() ? QDateTime() : commonWallClockText(t);
    }
    QTime commonTime(Column column) const
    {
        const QLatin1String t = textOf(column);
        return t.isEmpty() ? QTime() : clockText(t, 0);
    }

private:
    // Empty for a missing column, a non-text value or an empty text; callers then skip the
    // shortcut.
    QLatin1String textOf(Column column) const
    {
        sqlite3_value *v = m_values[column];
        if (!v || sqlite3_value_type(v) != SQLITE_TEXT)
            return {};
        return QLatin1String(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }

    // One value per Column, taken once in the constructor.
    std::array<sqlite3_value *, ColumnCount> m_values;
};

// Every column is read even after a failure, so on false `rule` is left partly filled; the
// reported error is the first failing column in table order, and `error` may be null.
template <typename Values> bool readRule(Values &values, ScheduleRule &rule, QString *error)
{
    RuleReader<Values> r(values);
    rule.Scheduler_ID = r.number(Scheduler_ID);
    rule.Macro_ID = r.number(Macro_ID);
    rule.StartDate = r.moment(StartDate, true);
    rule.StartTime = r.timeOfDay(StartTime);
    rule.Hours = r.timeOfDay(Hours);
    rule.Before = r.yesNo(Before);
    rule.Sunset = r.yesNo(Sunset);
    rule.RecurringDaily = r.yesNo(RecurringDaily);
    rule.D1_EveryXDays = r.number(D1_EveryXDays);
    rule.D2_EveryWeekDay = r.yesNo(D2_EveryWeekDay);
    rule.D3_EveryWeekEndDay = r.yesNo(D3_EveryWeekEndDay);
    rule.RecurringWeekly = r.yesNo(RecurringWeekly);
    rule.W_EveryXWeeks = r.number(W_EveryXWeeks);
    rule.W_Mon = r.yesNo(W_Mon);
    rule.W_Tues = r.yesNo(W_Tues);
    rule.W_Wed = r.yesNo(W_Wed);
    rule.W_Thurs = r.yesNo(W_Thurs);
    rule.W_Fri = r.yesNo(W_Fri);
    rule.W_Sat = r.yesNo(W_Sat);
    rule.W_Sun = r.yesNo(W_Sun);
    rule.RecurringMonthly = r.yesNo(RecurringMonthly);
    rule.M1_EveryWhatDay = r.number(M1_EveryWhatDay);
    rule.M1_OfEveryXMonths = r.number(M1_OfEveryXMonths);
    rule.M2_TheWhatDay = r.optionalText(M2_TheWhatDay);
    rule.M2_OfEveryWhatDay = r.text(M2_OfEveryWhatDay);
    rule.M2_OfEveryXMonths = r.number(M2_OfEveryXMonths);
    rule.RecurringYearly = r.yesNo(RecurringYearly);
    rule.Y1_EveryWhatDay = r.number(Y1_EveryWhatDay);
    rule.Y1_OfEveryNameofMonth = r.text(Y1_OfEveryNameofMonth);
    rule.Y2_TheFirstSecondThirdFourthLast = r.optionalText(Y2_TheFirstSecondThirdFourthLast);
    rule.Y2_DayofWeek = r.text(Y2_DayofWeek);
    rule.Y2_OfEveryNameofMonth = r.text(Y2_OfEveryNameofMonth);
    rule.Disabled = r.yesNo(Disabled);
    rule.ExceptionsGroup_ID = r.number(ExceptionsGroup_ID);
    rule.GroupDate = r.yesNo(GroupDate);
    rule.Group_ID = r.number(Group_ID);
    rule.TheDateThisScheduleWasAdded = r.moment(TheDateThisScheduleWasAdded, false);
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return false;
    }
    return true;
}

} // namespace

// On failure the partly read rule is dropped and nothing is returned.
std::optional<ScheduleRule> ScheduleRule::fromRecord(const QSqlRecord &record, QString *error)
{
    RecordValues values(record);
    ScheduleRule rule;
    if (!readRule(values, rule, error))
        return std::nullopt;
    return rule;
}

// The places sit behind a shared pointer to const, so copies of StatementColumns share one array.
struct ScheduleRule::StatementColumns::Places
{
    std::array<int, ColumnCount> places;
};

// The places are found once from the statement's column names and reused for each row read with
// these columns.
ScheduleRule::StatementColumns::StatementColumns(const QStringList &columns)
    : m_places(std::make_shared<const Places>(Places{placesOf(columns)}))
{
}

// Call only while the statement is on a row. The rule is written in place, so on false this rule
// holds whatever was read before and after the failing column.
bool ScheduleRule::readStatement(sqlite3_stmt *statement, const StatementColumns &columns, QString *error)
{
    StatementValues values(statement, columns.m_places->places);
    return readRule(values, *this, error);
}
