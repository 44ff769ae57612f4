#include "schedulerule.h"

#include "datetext.h"
#include "wallclock.h"

#include <QSqlField>
#include <QSqlRecord>

#include <climits>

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
        return !RecurringDaily && !RecurringWeekly && !RecurringMonthly && !RecurringYearly;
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
    }
    return false;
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
            ScheduleKind::TheFirstSecondThirdFourthLastDayofWeekOfEveryNameofMonth};
}

namespace {

// Reads the columns of one record, collecting the first failure.
class RecordReader
{
public:
    explicit RecordReader(const QSqlRecord &record) : m_record(record) {}

    QString error;

    QVariant value(const char *column)
    {
        // A row of the whole table lists its columns nearly in the order they are read here: the
        // place after the last column found is tried first, so reading a row stays linear.
        const QLatin1String name(column);
        int i = m_next;
        if (i >= m_record.count() || m_record.fieldName(i).compare(name, Qt::CaseInsensitive) != 0)
            i = m_record.indexOf(name);
        if (i < 0)
            return {};
        m_next = i + 1;
        return m_record.value(i);
    }

    int number(const char *column)
    {
        const QVariant v = value(column);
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
            m = v.toDateTime();
        else if (!v.isNull())
            m = DateText::fromIso(v.toString().trimmed());
        if (m.date().isValid())
            return WallClock::of(m);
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
        for (const char *format : {"H:mm", "H:mm:ss"}) {
            const QTime time = QTime::fromString(t, QLatin1String(format));
            if (time.isValid())
                return time;
        }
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

    const QSqlRecord &m_record;
    int m_next = 0;
};

} // namespace

std::optional<ScheduleRule> ScheduleRule::fromRecord(const QSqlRecord &record, QString *error)
{
    // Columns in the order of the table.
    RecordReader r(record);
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
