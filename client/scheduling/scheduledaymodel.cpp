/*
 * Fills a table model from the database. load resets the model and reads every ScheduleWorkspace
 * occurrence, joined to its rule, its macro and both group names, in start order. It turns each
 * occurrence into display texts and colour flags, then loadNeverOccurring appends the rules that
 * can never occur. data maps the per-row flags onto Qt roles, and rowOf, schedulerId and
 * neverOccurs let the view go from a row to its rule and back.
 */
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
    // The reset brackets all of load, including the second query, and every return path reaches
    // endResetModel, so views are never left inside a reset.
    beginResetModel();
    m_rows.clear();
    m_lastError.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The loop reads column 0, OccurrenceStart, by position. The INNER JOINs drop occurrences
    // whose rule or macro is gone. The LEFT JOINs keep rules without an exceptions group or a
    // dates group and leave those names null. rowid orders occurrences that share a start.
    const bool ok = query.exec(QStringLiteral(
        "SELECT ScheduleWorkspace.StartDateTime AS OccurrenceStart, Scheduler.*, Macros.Macro,"
        " ScheduleGroups.ScheduleGroup, DatesGroups.ScheduleGroup AS DatesGroup"
        " FROM (((ScheduleWorkspace INNER JOIN Scheduler ON ScheduleWorkspace.Scheduler_ID = "
        "Scheduler.Scheduler_ID)"
        " INNER JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID)"
        " LEFT JOIN ScheduleGroups ON ScheduleGroups.ScheduleGroup_ID = Scheduler.ExceptionsGroup_ID)"
        " LEFT JOIN ScheduleGroups AS DatesGroups ON DatesGroups.ScheduleGroup_ID = Scheduler.Group_ID"
        " ORDER BY ScheduleWorkspace.StartDateTime, ScheduleWorkspace.rowid"));
    if (!ok)
        m_lastError = query.lastError().text();
    const QDateTime reading = WallClock::of(now);
    // Strike-through compares zero-padded 24-hour "HH:mm" strings, which sort like times: at
    // 14:05, "09:30" and "14:05" are struck but "14:06" is not.
    const QString nowMinute = reading.time().toString(QStringLiteral("HH:mm"));
    const bool viewingToday = chosen == reading.date();
    while (ok && query.next()) {
        const QSqlRecord record = query.record();
        const QDateTime start = WallClock::of(DateText::fromIso(record.value(0).toString()));
        const auto rule = ScheduleRule::fromRecord(record);
        // A row whose start or rule cannot be read is skipped without a message.
        if (!start.isValid() || !rule)
            continue;
        Row row;
        row.schedulerId = rule->Scheduler_ID;
        row.texts[IdColumn] = QString::number(rule->Scheduler_ID);
        row.texts[DayColumn] = DateText::locale().toString(start.date(), QStringLiteral("dddd"));
        row.texts[DateColumn] = DateText::shortDate(start.date());
        row.texts[TimeColumn] = start.time().toString(QStringLiteral("HH:mm"));
        row.texts[DescriptionColumn] =
            ScheduleDescription::describe(*rule, record.value(QStringLiteral("ScheduleGroup")).toString(),
                                          record.value(QStringLiteral("DatesGroup")).toString());
        row.texts[MacroColumn] = record.value(QStringLiteral("Macro")).toString();
        if (viewingToday && start.date() == chosen)
            row.struckThrough = row.texts[TimeColumn] <= nowMinute;
        // Rows off the chosen date take the future colour, and the disabled colour overrides it
        // because it is assigned later. A row of the chosen date keeps an invalid colour, which
        // data() paints as todayColour.
        if (start.date() != chosen)
            row.rowColour = futureColour();
        if (rule->Disabled)
            row.rowColour = disabledColour();
        // A rule stored before the column existed has no moment and is never marked.
        const QDateTime added = rule->TheDateThisScheduleWasAdded;
        // abs counts a rule added on either side of the present: one added 540 s before or after
        // is recent, and one added 600 s away is not.
        row.recentlyEdited = added.isValid() && std::abs(added.secsTo(reading)) < RecentlyEditedSeconds;
        m_rows << row;
    }
    // The second query runs only after the first succeeded, and its failure text becomes
    // lastError.
    if (ok && !loadNeverOccurring(db)) {
        m_lastError = m_neverError;
        endResetModel();
        return false;
    }
    endResetModel();
    return ok;
}

bool ScheduleDayModel::loadNeverOccurring(const QSqlDatabase &db)
{
    // A rule whose own values stop it from ever occurring has no occurrence row; it is listed after
    // them, marked, so that the user can still find, edit or delete it.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Scheduler.*, Macros.Macro FROM Scheduler"
                                   " INNER JOIN Macros ON Scheduler.Macro_ID = Macros.Macro_ID"
                                   " ORDER BY Scheduler.Scheduler_ID"))) {
        m_neverError = query.lastError().text();
        return false;
    }
    while (query.next()) {
        const auto rule = ScheduleRule::fromRecord(query.record());
        if (!rule)
            continue;
        const QString reason = rule->neverOccursBecause();
        // A rule that still has an occurrence row is not listed again as Never, even when
        // neverOccursBecause gives a reason.
        if (reason.isEmpty() || rowOf(rule->Scheduler_ID) >= 0)
            continue;
        Row row;
        row.schedulerId = rule->Scheduler_ID;
        row.neverOccurs = true;
        row.texts[IdColumn] = QString::number(rule->Scheduler_ID);
        row.texts[DayColumn] = NeverText;
        // Never rows leave Date and Time empty; Day shows NeverText.
        row.texts[DescriptionColumn] = QStringLiteral("Never occurs: ") + reason;
        row.texts[MacroColumn] = query.value(QStringLiteral("Macro")).toString();
        // The disabled colour wins over the grey never colour.
        row.rowColour = rule->Disabled ? disabledColour() : neverColour();
        m_rows << row;
    }
    return true;
}

// A linear scan in row order, so the earliest occurrence row of the rule is returned.
int ScheduleDayModel::rowOf(int schedulerId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).schedulerId == schedulerId)
            return row;
    }
    return -1;
}

bool ScheduleDayModel::neverOccurs(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).neverOccurs;
}

int ScheduleDayModel::schedulerId(int row) const
{
    // A row out of range answers 0, not -1 as rowOf does.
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
        // Only the hidden id column and the Day column take the recently-edited colour, so the
        // highlight shows as a band at the row's left while the other cells keep the state colour.
        if (row.recentlyEdited && index.column() <= DayColumn)
            return recentlyEditedColour();
        return row.rowColour.isValid() ? row.rowColour : todayColour();
    case Qt::ForegroundRole:
        // Never rows are written in dark red over their background.
        if (row.neverOccurs)
            return QColor(160, 0, 0);
        return {};
    case Qt::FontRole:
        if (row.struckThrough) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Day, Date and Time are centred; the description and the macro are left-aligned.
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
    // One heading per Column value; the id column's heading is empty because the view hides that
    // column.
    static const char *const headings[] = {
        "", "Day", "Date", "Time", "Schedule Description", "Macro it will run"};
    switch (role) {
    case Qt::DisplayRole:
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
    case Qt::ForegroundRole:
        return QColor(0, 0, 192);
    case Qt::TextAlignmentRole:
        // Only the Day heading is centred, though the Date and Time cells are centred too.
        return section == DayColumn ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
