/*
 * Holds the monitor's lines as a flat table model. append() turns a MonitorLine into a Row with a
 * running line number, its cell texts and the colours its origin picks, first dropping a block of
 * the oldest rows once MaxLines is reached. data() serves display, tooltip, background and
 * foreground from cellText(), which builds the number cell, and the date/time cell of a line with
 * a valid moment, when it is read. sort() reorders the rows by one column and moves persistent
 * indexes so they follow their line by its number.
 */
#include "monitormodel.h"

#include "datetext.h"

#include <QBrush>
#include <QHash>
#include <algorithm>
#include <numeric>

namespace {

const char *const Headers[MonitorModel::ColumnCount] = {
    "", "#", "Type", "RS232", "Date/Time", "Macro", "Command", "Area", "Preset", "Channel", "Channel Lvl%"};

// A cell as the grid's generic sort reads it: a number when the whole text is one, else text.
struct SortKey
{
    QString text;
    double number = 0;
    bool isNumber = false;

    // The trimmed text must parse whole: " 42 " gives the number 42, while "12%" stays text.
    explicit SortKey(const QString &cell) : text(cell) { number = cell.trimmed().toDouble(&isNumber); }
};

int compareKeys(const SortKey &a, const SortKey &b)
{
    // Only two numbers compare by value, so "9" comes before "10"; a number against text falls
    // back to a case-insensitive text compare.
    if (a.isNumber && b.isNumber)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    return a.text.compare(b.text, Qt::CaseInsensitive);
}

} // namespace

MonitorModel::Colours MonitorModel::coloursFor(const QString &origin)
{
    static const QColor white(0xFF, 0xFF, 0xFF);
    static const QColor black(0, 0, 0);
    // The origin must match a key exactly, case included; a QColor() entry is invalid, and as a
    // text colour it makes data() return no foreground, so the view's default is used.
    static const QHash<QString, Colours> table = {
        {QStringLiteral("System"), {QColor(0x00, 0x00, 0xFF), white}},
        {QStringLiteral("ERROR ***"), {QColor(0xFF, 0x00, 0x00), white}},
        {QStringLiteral("Warning **"), {QColor(0xFF, 0xFF, 0x00), QColor()}},
        {QStringLiteral("Scheduler"), {QColor(0x00, 0xFF, 0x00), QColor()}},
        {QStringLiteral("WatchDog"), {QColor(0xFF, 0x00, 0xFF), QColor()}},
        {QStringLiteral("HeartBeat"), {QColor(0xFF, 0x00, 0xFF), QColor()}},
        {QStringLiteral("Outlook"), {QColor(0x00, 0xFF, 0xFF), QColor()}},
        {QStringLiteral("Direct Control"), {QColor(0x01, 0x00, 0x00), white}},
        {QStringLiteral("Event"), {QColor(0x00, 0xFF, 0xFF), black}},
        {QStringLiteral("Planview"), {QColor(0xC0, 0xC0, 0x00), QColor()}},
        {QStringLiteral("Start"), {QColor(0x00, 0x80, 0x00), white}},
        {QStringLiteral("Shutdown"), {QColor(0x80, 0x00, 0x00), white}},
        {QStringLiteral("ButtonPress"), {QColor(0xC0, 0xC0, 0xFF), white}},
        {QStringLiteral("ButtonHold"), {QColor(0xC0, 0xC0, 0xFF), QColor(0xFF, 0x00, 0x00)}},
        {QStringLiteral("ButtonRelease"), {QColor(0x80, 0x80, 0xFF), white}},
        {QStringLiteral("LED Update"), {QColor(0xC0, 0xFF, 0xC0), black}},
    };
    const auto found = table.constFind(origin);
    if (found != table.constEnd())
        return *found;
    return {QColor(0xFF, 0xFF, 0xC0), black}; // decoded packets and anything else
}

MonitorModel::MonitorModel(QObject *parent) : QAbstractTableModel(parent) {}

int MonitorModel::append(const MonitorLine &line)
{
    if (int(m_rows.size()) >= MaxLines) {
        // With MaxLines rows held, drop equals TrimBlock, so the model holds MaxLines - TrimBlock
        // + 1 rows after this append; removing a block at a time keeps the trimming to one call
        // per TrimBlock lines.
        const int drop = int(m_rows.size()) - MaxLines + TrimBlock;
        beginRemoveRows({}, 0, drop - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        endRemoveRows();
    }

    // The counter is not reset by trimming, so line numbers keep rising past removed rows and stay
    // unique until clear().
    ++m_lineNumber;
    Row row;
    row.number = m_lineNumber;
    row.moment = line.moment;
    row.cells[TypeColumn] = line.origin;
    row.cells[RS232Column] = line.hexstring;
    // A line with a valid moment keeps this cell empty; cellText() formats the moment each time it
    // is read.
    if (!line.moment.isValid())
        row.cells[DateTimeColumn] = line.timeDateStamp;
    row.cells[MacroColumn] = line.macro;
    row.cells[CommandColumn] = line.comments;
    row.cells[AreaColumn] = line.area;
    row.cells[PresetColumn] = line.preset;
    row.cells[ChannelColumn] = line.channel;
    row.cells[ChannelLevelColumn] = line.channelLevel;
    row.colours = coloursFor(line.origin);

    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return at;
}

QString MonitorModel::cellText(const Row &row, int column)
{
    if (column == NumberColumn)
        return QString::number(row.number);
    if (column == DateTimeColumn && row.moment.isValid())
        return DateText::monitorStamp(row.moment);
    return row.cells[column];
}

void MonitorModel::setRowBackground(int row, const QColor &colour)
{
    if (!holds(row))
        return;
    m_rows[row].colours.background = colour;
    // Only the background role changes, but every column of the row is marked so the whole line
    // repaints.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::BackgroundRole});
}

void MonitorModel::clear()
{
    beginResetModel();
    m_rows.clear();
    // Numbering starts again at 1 after a clear.
    m_lineNumber = 0;
    endResetModel();
}

QString MonitorModel::text(int row, int column) const
{
    if (!holds(row) || column < 0 || column >= ColumnCount)
        return {};
    return cellText(m_rows[row], column);
}

MonitorModel::Colours MonitorModel::colours(int row) const
{
    if (!holds(row))
        return {};
    return m_rows[row].colours;
}

int MonitorModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children: the model is a flat list.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonitorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !holds(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole text of a cell too narrow for it
        return cellText(row, index.column());
    case Qt::BackgroundRole:
        return QBrush(row.colours.background);
    case Qt::ForegroundRole:
        return row.colours.text.isValid() ? QVariant(QBrush(row.colours.text)) : QVariant();
    default:
        return {};
    }
}

QVariant MonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(Headers[section]);
}

void MonitorModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Positions change during the sort, so each persistent index is remembered by the unique line
    // number of its row.
    const QModelIndexList before = persistentIndexList();
    QList<int> rowsBefore;
    rowsBefore.reserve(before.size());
    for (const QModelIndex &i : before)
        rowsBefore.append(m_rows[i.row()].number);

    // Each cell's key is read once, not at every comparison.
    QList<SortKey> keys;
    keys.reserve(qsizetype(m_rows.size()));
    for (const Row &row : std::as_const(m_rows))
        keys.append(SortKey(cellText(row, column)));
    QList<int> byKey(qsizetype(m_rows.size()));
    std::iota(byKey.begin(), byKey.end(), 0);
    // stable_sort keeps lines with equal keys in their current order; descending order flips the
    // comparison rather than reversing the result, so ties stay in that order too.
    std::stable_sort(byKey.begin(), byKey.end(), [&keys, order](int a, int b) {
        const int c = compareKeys(keys.at(a), keys.at(b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::deque<Row> sorted;
    for (const int r : std::as_const(byKey))
        sorted.push_back(std::move(m_rows[r]));
    m_rows = std::move(sorted);

    // Persistent indexes (the current line of a view) follow their line.
    QHash<int, int> rowOfNumber;
    for (int r = 0; r < int(m_rows.size()); ++r)
        rowOfNumber.insert(m_rows[r].number, r);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(rowOfNumber.value(rowsBefore.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
