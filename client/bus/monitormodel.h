#pragma once

#include "monitorline.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <deque>

// The lines of the System Message Monitor: a running line number, the nine texts of each
// line and its colours. A line keeps its number and its time as numbers; their texts are made
// only when a cell is shown. Keeps at most MaxLines lines; when full, the oldest TrimBlock lines
// give way at once, so that a busy bus does not pay a removal for every line.
class MonitorModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        HiddenColumn = 0,
        NumberColumn,
        TypeColumn,
        RS232Column,
        DateTimeColumn,
        MacroColumn,
        CommandColumn,
        AreaColumn,
        PresetColumn,
        ChannelColumn,
        ChannelLevelColumn,
        ColumnCount
    };

    // The grid holds 10,000 rows with its header row, so 9,999 lines.
    static constexpr int MaxLines = 9999;
    static constexpr int TrimBlock = 500;

    struct Colours
    {
        QColor background;
        QColor text; // invalid: the view's default text colour
    };
    // The colours of a line by its origin (exact, case-sensitive).
    static Colours coloursFor(const QString &origin);

    explicit MonitorModel(QObject *parent = nullptr);

    // Appends an already normalised line and numbers it; a full model first drops its oldest
    // TrimBlock lines. Returns the row of the new line.
    int append(const MonitorLine &line);
    // Gives one line another background (the yellow lines that close off the reloaded history).
    void setRowBackground(int row, const QColor &colour);
    // Removes every line and starts numbering from 0 again.
    void clear();

    int lineNumber() const { return m_lineNumber; }
    QString text(int row, int column) const;
    Colours colours(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the lines by one column: numbers as numbers where both cells are numbers, else as text.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row
    {
        int number = 0;
        QDateTime moment;           // the line's time; invalid when its text is no date
        QString cells[ColumnCount]; // the texts as given (number and a valid date are made on demand)
        Colours colours;
    };
    static QString cellText(const Row &row, int column);
    bool holds(int row) const { return row >= 0 && row < int(m_rows.size()); }

    // Lines come at the end and go from the front in blocks: a deque does both without moving
    // (or reallocating) the thousands of lines kept.
    std::deque<Row> m_rows;
    int m_lineNumber = 0;
};
