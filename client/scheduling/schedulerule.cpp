#include "schedulerule.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlField>
#include <QSqlRecord>

#include <climits>
#include <sqlite3.h>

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
    return false;
}

QString ScheduleRule::neverOccursBecause() const
{
    if (RecurringDaily && !D2_EveryWeekDay && !D3_EveryWeekEndDay && D1_EveryXDays < 1)
        return QStringLiteral("a daily interval of %1 days (1 or more is needed)").arg(D1_EveryXDays);
    if (RecurringWeekly && W_EveryXWeeks < 1)
        return QStringLiteral("a weekly interval of %1 weeks (1 or more is needed)").arg(W_EveryXWeeks);
    if (RecurringMonthly && M2_TheWhatDay.has_value() && M2_OfEveryXMonths < 1)
        return QStringLiteral("a monthly interval of %1 months (1 or more is needed)").arg(M2_OfEveryXMonths);
    if (RecurringMonthly && !M2_TheWhatDay.has_value()) {
        if (M1_EveryWhatDay < 1 || M1_EveryWhatDay > 31)
            return QStringLiteral("day %1 of the month (1 to 31 is needed)").arg(M1_EveryWhatDay);
        if (M1_OfEveryXMonths < 1)
            return QStringLiteral("a monthly interval of %1 months (1 or more is needed)")
                .arg(M1_OfEveryXMonths);
    }
    return {};
}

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

// The two-digit (or one-digit, where `digits` allows) number at text[pos..]; -1 when none.
int digitsAt(QStringView text, qsizetype pos, int digits)
{
    if (pos + digits > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const QChar c = text.at(pos + k);
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// "HH:mm" or "HH:mm:ss" (the hour may have one digit) at text[pos..] to the end; invalid otherwise.
QTime clockText(QStringView text, qsizetype pos)
{
    const int hourDigits = (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char(':')) ? 1 : 2;
    const int hour = digitsAt(text, pos, hourDigits);
    pos += hourDigits;
    if (hour < 0 || pos >= text.size() || text.at(pos) != QLatin1Char(':'))
        return {};
    const int minute = digitsAt(text, pos + 1, 2);
    pos += 3;
    int second = 0;
    if (pos < text.size()) {
        if (text.at(pos) != QLatin1Char(':') || pos + 3 != text.size())
            return {};
        second = digitsAt(text, pos + 1, 2);
    }
    return minute < 0 || second < 0 ? QTime() : QTime(hour, minute, second);
}

// The common stored forms "yyyy-MM-dd", "yyyy-MM-ddTHH:mm[:ss]" read without a format parser,
// as wall-clock fields; anything else is left to the ISO reader.
QDateTime wallClockText(const QString &text)
{
    const QStringView t(text);
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const int year = digitsAt(t, 0, 4);
        const int month = digitsAt(t, 5, 2);
        const int day = digitsAt(t, 8, 2);
        const QDate date(year, month, day);
        if (year >= 0 && month >= 0 && day >= 0 && date.isValid()) {
            if (t.size() == 10)
                return WallClock::of(date);
            if (t.at(10) == QLatin1Char('T') || t.at(10) == QLatin1Char(' ')) {
                const QTime time = clockText(t, 11);
                if (time.isValid())
                    return WallClock::of(date, time);
            }
        }
    }
    const QDateTime m = DateText::fromIso(text);
    return m.date().isValid() ? WallClock::of(m) : QDateTime();
}

// Reads the columns of one row, collecting the first failure: the values of a record, or of the
// current row of a query whose columns the record names.
class RecordReader
{
public:
    RecordReader(const QStringList &names, const QSqlRecord *record, sqlite3_stmt *statement)
        : m_names(names), m_record(record), m_statement(statement)
    {
    }

    QString error;

    QVariant value(const char *column)
    {
        // A row of the whole table lists its columns nearly in the order they are read here: the
        // place after the last column found is tried first, so reading a row stays linear.
        const QLatin1String name(column);
        qsizetype i = m_next;
        if (i >= m_names.size() || m_names.at(i).compare(name, Qt::CaseInsensitive) != 0) {
            i = -1;
            for (qsizetype k = 0; k < m_names.size() && i < 0; ++k) {
                if (m_names.at(k).compare(name, Qt::CaseInsensitive) == 0)
                    i = k;
            }
        }
        if (i < 0)
            return {};
        m_next = i + 1;
        return m_statement ? statementValue(int(i)) : m_record->value(int(i));
    }

    // A column of the statement's row as the SQL module would give it: numbers as numbers, text as
    // text, Null as a null value.
    QVariant statementValue(int i) const
    {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, i));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, i)),
                              sqlite3_column_bytes(m_statement, i));
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i)),
                                     sqlite3_column_bytes(m_statement, i));
        }
    }

    int number(const char *column)
    {
        const QVariant v = value(column);
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            const qlonglong n = v.toLongLong();
            if (n >= INT_MIN && n <= INT_MAX)
                return int(n);
        }
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return 0;
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX) {
            fail(column, QStringLiteral("is no whole number"));
            return 0;
        }
        return int(n);
    }

    bool yesNo(const char *column)
    {
        const QVariant v = value(column);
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

    QString text(const char *column) { return value(column).toString(); }

    std::optional<QString> optionalText(const char *column)
    {
        const QVariant v = value(column);
        return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
    }

    QDateTime moment(const char *column, bool required)
    {
        const QVariant v = value(column);
        QDateTime m;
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
    QTime timeOfDay(const char *column)
    {
        const QVariant v = value(column);
        if (v.metaType().id() == QMetaType::QTime || v.metaType().id() == QMetaType::QDateTime)
            return v.toTime();
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return {};
        const QTime time = clockText(t, 0);
        if (time.isValid())
            return time;
        const QDateTime full = DateText::fromIso(t);
        if (full.date().isValid() && full.time().isValid())
            return full.time();
        fail(column, QStringLiteral("is no time of day"));
        return {};
    }

private:
    void fail(const char *column, const QString &what)
    {
        if (error.isEmpty())
            error = QStringLiteral("column %1 %2").arg(QLatin1String(column), what);
    }

    const QStringList &m_names;
    const QSqlRecord *m_record;
    sqlite3_stmt *m_statement;
    int m_next = 0;
};

std::optional<ScheduleRule> readRule(RecordReader &r, QString *error)
{
    // Columns in the order of the table.
    ScheduleRule rule;
    rule.Scheduler_ID = r.number("Scheduler_ID");
    rule.Macro_ID = r.number("Macro_ID");
    rule.StartDate = r.moment("StartDate", true);
    rule.StartTime = r.timeOfDay("StartTime");
    rule.Hours = r.timeOfDay("Hours");
    rule.Before = r.yesNo("Before");
    rule.Sunset = r.yesNo("Sunset");
    rule.RecurringDaily = r.yesNo("RecurringDaily");
    rule.D1_EveryXDays = r.number("D1_EveryXDays");
    rule.D2_EveryWeekDay = r.yesNo("D2_EveryWeekDay");
    rule.D3_EveryWeekEndDay = r.yesNo("D3_EveryWeekEndDay");
    rule.RecurringWeekly = r.yesNo("RecurringWeekly");
    rule.W_EveryXWeeks = r.number("W_EveryXWeeks");
    rule.W_Mon = r.yesNo("W_Mon");
    rule.W_Tues = r.yesNo("W_Tues");
    rule.W_Wed = r.yesNo("W_Wed");
    rule.W_Thurs = r.yesNo("W_Thurs");
    rule.W_Fri = r.yesNo("W_Fri");
    rule.W_Sat = r.yesNo("W_Sat");
    rule.W_Sun = r.yesNo("W_Sun");
    rule.RecurringMonthly = r.yesNo("RecurringMonthly");
    rule.M1_EveryWhatDay = r.number("M1_EveryWhatDay");
    rule.M1_OfEveryXMonths = r.number("M1_OfEveryXMonths");
    rule.M2_TheWhatDay = r.optionalText("M2_TheWhatDay");
    rule.M2_OfEveryWhatDay = r.text("M2_OfEveryWhatDay");
    rule.M2_OfEveryXMonths = r.number("M2_OfEveryXMonths");
    rule.RecurringYearly = r.yesNo("RecurringYearly");
    rule.Y1_EveryWhatDay = r.number("Y1_EveryWhatDay");
    rule.Y1_OfEveryNameofMonth = r.text("Y1_OfEveryNameofMonth");
    rule.Y2_TheFirstSecondThirdFourthLast = r.optionalText("Y2_TheFirstSecondThirdFourthLast");
    rule.Y2_DayofWeek = r.text("Y2_DayofWeek");
    rule.Y2_OfEveryNameofMonth = r.text("Y2_OfEveryNameofMonth");
    rule.Disabled = r.yesNo("Disabled");
    rule.ExceptionsGroup_ID = r.number("ExceptionsGroup_ID");
    rule.GroupDate = r.yesNo("GroupDate");
    rule.Group_ID = r.number("Group_ID");
    rule.TheDateThisScheduleWasAdded = r.moment("TheDateThisScheduleWasAdded", false);
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    return rule;
}

} // namespace

std::optional<ScheduleRule> ScheduleRule::fromRecord(const QSqlRecord &record, QString *error)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    RecordReader r(names, &record, nullptr);
    return readRule(r, error);
}

std::optional<ScheduleRule> ScheduleRule::fromStatement(sqlite3_stmt *statement, const QStringList &columns,
                                                        QString *error)
{
    RecordReader r(columns, nullptr, statement);
    return readRule(r, error);
}
