/*
 * Turns a ScheduleRule into the English sentence of the day view. The time phrase, the start-date
 * text and the optional exception clause are built once. The first recurrence flag set, checked in
 * the order daily, weekly, monthly, yearly, group, picks the pattern, and a rule with none of them
 * reads as a one-off. GetScheduleDescription reads the rule and both group names through the
 * rule's earliest occurrence row and passes them to describe.
 */
#include "scheduledescription.h"

#include "datetext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString twoDigits(int n)
{
    // Zero-pads to two digits: 5 gives "05", 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The fixed time of day, or the offset and the sun event; the sun phrase keeps its blanks.
QString timePhrase(const ScheduleRule &rule)
{
    // Seconds are dropped before formatting, so a fixed time of 07:30:45 is described as 07:30.
    if (!rule.isSunRelative())
        return DateText::longTime(QTime(rule.StartTime.hour(), rule.StartTime.minute()));
    // Hours carries the offset as a time of day: 01:30 gives "01hrs & 30mins", and 02:00 gives
    // just "02hrs".
    QString offset = twoDigits(rule.Hours.hour()) + QStringLiteral("hrs");
    if (rule.Hours.minute() != 0)
        offset += QStringLiteral(" & ") + twoDigits(rule.Hours.minute()) + QStringLiteral("mins");
    // Because of the trailing blank, the daily form reads "sunrise - effective ..." while a fixed
    // time reads "07:00:00- effective ...".
    return offset + (rule.Before ? QStringLiteral(" before ") : QStringLiteral(" after ")) +
           (rule.Sunset ? QStringLiteral("sunset ") : QStringLiteral("sunrise "));
}

// The start date, with its time of day when it has one (fixed-time rules keep it there).
QString startDateText(const QDateTime &start)
{
    // A midnight start prints the date alone.
    if (start.time() == QTime(0, 0))
        return DateText::shortDate(start.date());
    return DateText::shortDate(start.date()) + QLatin1Char(' ') + DateText::longTime(start.time());
}

QString weekdays(const ScheduleRule &rule)
{
    static const char *const names[] = {"Monday ", "Tuesday ",  "Wednesday ", "Thursday ",
                                        "Friday ", "Saturday ", "Sunday "};
    QString days;
    // Names are joined Monday (1) to Sunday (7) with their trailing blanks and no commas, e.g.
    // "Monday Friday ".
    for (int day = 1; day <= 7; ++day) {
        if (rule.occursOnWeekday(day))
            days += QLatin1String(names[day - 1]);
    }
    return days;
}

} // namespace

namespace ScheduleDescription {

QString describe(const ScheduleRule &rule, const QString &exceptionsGroup, const QString &datesGroup)
{
    // A rule without a valid start, or a sun-relative rule without an offset, gets an empty
    // sentence.
    if (!rule.StartDate.isValid() || (rule.isSunRelative() && !rule.Hours.isValid()))
        return {};
    // E reads ", except Holidays," for a group named Holidays and goes right after the pattern
    // words.
    const QString E = exceptionsGroup.isEmpty()
                          ? QString()
                          : QStringLiteral(", except ") + exceptionsGroup + QLatin1Char(',');
    const QString T = timePhrase(rule);
    const QString D = startDateText(rule.StartDate);
    const QString daily = QStringLiteral(" at ") + T + QStringLiteral("- effective ") + D;
    const QString effective = QStringLiteral(" at ") + T + QStringLiteral(", effective ") + D;

    if (rule.RecurringDaily) {
        // D1_EveryXDays is checked first: 1 gives "Every day" and 3 gives "Every 3 days". Only at
        // 0 do the weekday and weekend flags decide, and a daily rule with none of them gives an
        // empty sentence.
        if (rule.D1_EveryXDays == 1)
            return QStringLiteral("Every day") + E + daily;
        if (rule.D1_EveryXDays != 0)
            return QStringLiteral("Every %1 days").arg(rule.D1_EveryXDays) + E + daily;
        if (rule.D2_EveryWeekDay)
            return QStringLiteral("Every weekday") + E + daily;
        if (rule.D3_EveryWeekEndDay)
            return QStringLiteral("Every Saturday and Sunday") + E + daily;
        return {};
    }
    if (rule.RecurringWeekly)
        return QStringLiteral("Every %1 week(s)").arg(rule.W_EveryXWeeks) + E + QStringLiteral(" on ") +
               weekdays(rule) + effective;
    if (rule.RecurringMonthly) {
        // A nonzero day-of-month wins over the nth-weekday form: 15 with 2 months reads "Day 15 of
        // every 2 months".
        if (rule.M1_EveryWhatDay != 0)
            return QStringLiteral("Day %1 of every %2 months")
                       .arg(rule.M1_EveryWhatDay)
                       .arg(rule.M1_OfEveryXMonths) +
                   E + effective;
        if (!rule.M2_OfEveryWhatDay.isNull())
            return QStringLiteral("The ") + rule.M2_TheWhatDay.value_or(QString()) + QLatin1Char(' ') +
                   rule.M2_OfEveryWhatDay +
                   QStringLiteral(" of every %1 months").arg(rule.M2_OfEveryXMonths) + E + effective;
        return {};
    }
    if (rule.RecurringYearly) {
        if (rule.Y1_EveryWhatDay != 0)
            return QStringLiteral("Every ") + rule.Y1_OfEveryNameofMonth + QLatin1Char(' ') +
                   QString::number(rule.Y1_EveryWhatDay) + E + effective;
        if (!rule.Y2_DayofWeek.isNull())
            return QStringLiteral("The ") + rule.Y2_TheFirstSecondThirdFourthLast.value_or(QString()) +
                   QLatin1Char(' ') + rule.Y2_DayofWeek + QStringLiteral(" of ") +
                   rule.Y2_OfEveryNameofMonth + E + effective;
        return {};
    }
    if (rule.GroupDate) {
        // When the LEFT JOIN found no group name, the sentence uses the id instead, e.g. "group
        // 7".
        const QString group =
            datesGroup.isEmpty() ? QStringLiteral("group %1").arg(rule.Group_ID) : datesGroup;
        return QStringLiteral("On the dates of ") + group + effective;
    }
    // A rule with no recurrence flag set reads as a one-off. D already carries the time when the
    // start is not midnight, and T follows it.
    return QStringLiteral("Once only on ") + D + QStringLiteral(" at ") + T;
}

QString GetScheduleDescription(const QSqlDatabase &db, int schedulerId)
{
    // Every occurrence row of a rule carries the same rule, so the first one tells.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The INNER JOIN means a rule with no occurrence row yields nothing. LIMIT 1 under
    // StartDateTime order takes the earliest row.
    query.prepare(QStringLiteral(
        "SELECT Scheduler.*, ScheduleGroups.ScheduleGroup, DatesGroups.ScheduleGroup AS DatesGroup"
        " FROM ((ScheduleWorkspace INNER JOIN Scheduler ON ScheduleWorkspace.Scheduler_ID = "
        "Scheduler.Scheduler_ID)"
        " LEFT JOIN ScheduleGroups ON ScheduleGroups.ScheduleGroup_ID = Scheduler.ExceptionsGroup_ID)"
        " LEFT JOIN ScheduleGroups AS DatesGroups ON DatesGroups.ScheduleGroup_ID = Scheduler.Group_ID"
        " WHERE ScheduleWorkspace.Scheduler_ID = ? ORDER BY ScheduleWorkspace.StartDateTime LIMIT 1"));
    query.addBindValue(schedulerId);
    // A failed query and a rule with no row both give the empty sentence.
    if (!query.exec() || !query.next())
        return {};
    const QSqlRecord record = query.record();
    const auto rule = ScheduleRule::fromRecord(record);
    if (!rule)
        return {};
    return describe(*rule, record.value(QStringLiteral("ScheduleGroup")).toString(),
                    record.value(QStringLiteral("DatesGroup")).toString());
}

} // namespace ScheduleDescription
