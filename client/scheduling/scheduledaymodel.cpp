#include "scheduledaymodel.h"

#include "datetext.h"
#include "scheduledescription.h"
#include "schedulerule.h"
#include "wallclock.h"

#include <QFont>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdlib>

ScheduleDayModel::ScheduleDayModel(QObject *parent) : QAbstractTableModel(parent) {}

bool ScheduleDayModel::load(const QSqlDatabase &db, const QDate &chosen, const QDateTime &now)
{
    beginResetModel();
    m_rows.clear();
    m_lastError.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool ok = query.exec(QStringLiteral(
        "SELECT ScheduleWorkspace.StartDateTime AS OccurrenceStart, Scheduler.*, Macros.Macro,"
        " ScheduleGroups.ScheduleGroup"
        " FROM ((ScheduleWorkspace INNER JOIN Scheduler ON ScheduleWorkspace.Scheduler_ID = "
        "Scheduler.Scheduler_ID)"
        " INNER JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID)"
        " LEFT JOIN ScheduleGroups ON ScheduleGroups.ScheduleGroup_ID = Scheduler.ExceptionsGroup_ID"
        " ORDER BY ScheduleWorkspace.StartDateTime, ScheduleWorkspace.rowid"));
    if (!ok)
        m_lastError = query.lastError().text();
    const QDateTime reading = WallClock::of(now);
    const QString nowMinute = reading.time().toString(QStringLiteral("HH:mm"));
    const bool viewingToday = chosen == reading.date();
    while (ok && query.next()) {
        const QSqlRecord record = query.record();
        const QDateTime start = WallClock::of(DateText::fromIso(record.value(0).toString()));
        const auto rule = ScheduleRule::fromRecord(record);
        if (!start.isValid() || !rule)
            continue;
        Row row;
        row.schedulerId = rule->Scheduler_ID;
        row.texts[IdColumn] = QString::number(rule->Scheduler_ID);
        row.texts[DayColumn] = DateText::locale().toString(start.date(), QStringLiteral("dddd"));
        row.texts[DateColumn] = DateText::shortDate(start.date());
        row.texts[TimeColumn] = start.time().toString(QStringLiteral("HH:mm"));
        row.texts[DescriptionColumn] =
            ScheduleDescription::describe(*rule, record.value(QStringLiteral("ScheduleGroup")).toString());
        row.texts[MacroColumn] = record.value(QStringLiteral("Macro")).toString();
        if (viewingToday && start.date() == chosen)
            row.struckThrough = row.texts[TimeColumn] <= nowMinute;
        if (start.date() != chosen)
            row.rowColour = futureColour();
        if (rule->Disabled)
            row.rowColour = disabledColour();
        // A rule stored before the column existed has no moment and is never marked.
        const QDateTime added = rule->TheDateThisScheduleWasAdded;
        row.recentlyEdited = added.isValid() && std::abs(added.secsTo(reading)) < RecentlyEditedSeconds;
        m_rows << row;
    }
    endResetModel();
    return ok;
}

int ScheduleDayModel::schedulerId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).schedulerId : 0;
}

int ScheduleDayModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScheduleDayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleDayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.texts[index.column()];
    case Qt::BackgroundRole:
        if (row.recentlyEdited && index.column() <= DayColumn)
            return recentlyEditedColour();
        return row.rowColour.isValid() ? row.rowColour : todayColour();
    case Qt::FontRole:
        if (row.struckThrough) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() >= DayColumn && index.column() <= TimeColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ScheduleDayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const headings[] = {
        "", "Day", "Date", "Time", "Schedule Description", "Macro it will run"};
    switch (role) {
    case Qt::DisplayRole:
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
    case Qt::ForegroundRole:
        return QColor(0, 0, 192);
    case Qt::TextAlignmentRole:
        return section == DayColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
