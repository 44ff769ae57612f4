/*
 * Keeps the traffic grid's rows as a table model: MonitorAdditem and add turn their moment into
 * the grid's date text and both go through append, which numbers the row, inserts it at the end,
 * drops the oldest beyond MaxRows and reports the new position. Error rows are also written to the
 * error stream when one is set. The display, background and foreground roles come from cell and
 * the type colour tables, and sortRows reorders rows in place under layout signals.
 */
#include "monitorlog.h"

#include "clock.h"
#include "datetext.h"

#include <QCollator>
#include <algorithm>

namespace {
const QString StartMarker = QStringLiteral("(internal time marker started)");

// Columns 1 to 5 in header order; column 0 and any other number give an empty text, so the hidden
// column stays blank.
QString cell(const MonitorLog::Row &r, int column)
{
    switch (column) {
    case 1:
        return QString::number(r.number);
    case 2:
        return r.type;
    case 3:
        return r.data;
    case 4:
        return r.dateTime;
    case 5:
        return r.origin;
    default:
        return {};
    }
}
} // namespace

MonitorLog::MonitorLog(QObject *parent) : QAbstractTableModel(parent) {}

void MonitorLog::MonitorAdditem(const QString &type, const QString &data, const QString &dateTime,
                                const QString &origin)
{
    // A text that parses as a date is re-stamped in the grid's format; otherwise it is kept as
    // given.
    const QDateTime moment = DateText::parseDateTime(dateTime);
    append(Row{0, type, data, moment.isValid() ? DateText::monitorStamp(moment) : dateTime, origin});
}

void MonitorLog::add(const QString &type, const QString &data, const QDateTime &moment, const QString &origin)
{
    append(Row{0, type, data, DateText::monitorStamp(moment), origin});
}

void MonitorLog::append(Row row)
{
    // The line carries the current clock time, not the row's date text, and simplified folds
    // newlines and runs of blanks into single spaces, so each error stays one line; it is flushed
    // at once.
    if (m_errorStream && row.type == TypeError) {
        const QByteArray line = (Clock::now().toString(Qt::ISODate) + QLatin1Char(' ') + row.type +
                                 QLatin1Char(' ') + row.data + QLatin1Char(' ') + row.origin)
                                    .simplified()
                                    .toLocal8Bit() +
                                '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), m_errorStream);
        std::fflush(m_errorStream);
    }
    // The number is assigned here, so the Row's own number is ignored; it counts from 1 and is not
    // reset by restart or by removals.
    row.number = ++m_number;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
    // The oldest row goes after the insert: with 9999 rows, the next is inserted at 9999 and row 0
    // is removed, leaving the new row at 9998, the index rowAdded reports.
    if (m_rows.size() > MaxRows) {
        beginRemoveRows({}, 0, 0);
        m_rows.removeFirst();
        endRemoveRows();
    }
    emit rowAdded(int(m_rows.size()) - 1);
}

void MonitorLog::restart(const QDateTime &moment)
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    // The marker is a HeartBeat row with empty data and its text in the origin column.
    add(TypeHeartBeat, QString(), moment, StartMarker);
}

void MonitorLog::sortRows(int column, Qt::SortOrder order)
{
    // Column 0, which is always empty, and out-of-range columns leave the order unchanged.
    if (column < 1 || column >= ColumnCount)
        return;
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each comparison re-reads and re-parses both cells: two numbers compare numerically, so "9"
    // sorts before "10"; a number sorts before any text; two texts compare with the collator,
    // case-insensitively and with digit runs as numbers.
    auto less = [&](const Row &a, const Row &b) {
        const QString x = cell(a, column);
        const QString y = cell(b, column);
        bool xNumber = false;
        bool yNumber = false;
        const double xv = x.toDouble(&xNumber);
        const double yv = y.toDouble(&yNumber);
        if (xNumber && yNumber)
            return xv < yv;
        if (xNumber != yNumber)
            return xNumber; // numbers before text
        return collator.compare(x, y) < 0;
    };
    emit layoutAboutToBeChanged();
    // Descending swaps the arguments instead of negating, so under stable_sort equal rows keep
    // their relative order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const Row &a, const Row &b) { return less(b, a); });
    emit layoutChanged();
}

// Types are matched exactly; an unknown type gets the same pale yellow as 232/485.
QColor MonitorLog::background(const QString &type)
{
    static const QList<std::pair<QString, QColor>> table = {
        {QStringLiteral("System"), QColor(0, 0, 255)},
        {QStringLiteral("ERROR ***"), QColor(255, 0, 0)},
        {QStringLiteral("232/485"), QColor(255, 255, 192)},
        {QStringLiteral("TCP/IP"), QColor(255, 255, 0)},
        {QStringLiteral("Scheduler"), QColor(0, 255, 0)},
        {QStringLiteral("10min Marker"), QColor(255, 0, 255)},
        {QStringLiteral("HeartBeat"), QColor(255, 0, 255)},
        {QStringLiteral("Outlook"), QColor(0, 255, 255)},
        {QStringLiteral("Direct Control"), QColor(1, 0, 0)},
        {QStringLiteral("Planview"), QColor(192, 192, 0)},
        {QStringLiteral("Start"), QColor(0, 128, 0)},
        {QStringLiteral("Shutdown"), QColor(128, 0, 0)},
    };
    for (const auto &[name, colour] : table) {
        if (name == type)
            return colour;
    }
    return QColor(255, 255, 192);
}

QColor MonitorLog::foreground(const QString &type)
{
    static const QStringList white = {QStringLiteral("System"), QStringLiteral("ERROR ***"),
                                      QStringLiteral("Direct Control"), QStringLiteral("Start"),
                                      QStringLiteral("Shutdown")};
    static const QStringList gridDefault = {QStringLiteral("232/485"),   QStringLiteral("TCP/IP"),
                                            QStringLiteral("Scheduler"), QStringLiteral("10min Marker"),
                                            QStringLiteral("HeartBeat"), QStringLiteral("Outlook"),
                                            QStringLiteral("Planview")};
    // An invalid colour for the grid's types makes data return an empty variant, leaving the
    // view's own text colour; unlisted types get black.
    if (white.contains(type))
        return QColor(255, 255, 255);
    if (gridDefault.contains(type))
        return QColor();
    return QColor(0, 0, 0);
}

int MonitorLog::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonitorLog::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonitorLog::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty variant.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell(r, index.column());
    case Qt::BackgroundRole:
        return background(r.type);
    case Qt::ForegroundRole: {
        const QColor c = foreground(r.type);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant MonitorLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Section 0 has an empty header; sections past 5 get an empty string from value.
    static const QStringList headers = {QString(),
                                        QStringLiteral("#"),
                                        QStringLiteral("Type"),
                                        QStringLiteral("RS232/485 Data"),
                                        QStringLiteral("Date/Time"),
                                        QStringLiteral("Origin")};
    return headers.value(section);
}
