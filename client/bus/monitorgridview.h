#pragma once

#include <QTableView>

// The grid of the monitor window. While lines are being appended (holdLayouts()), the grid is
// not laid out and repainted at every turn of the event loop; layOutAppended() does it once for
// all the lines that came meanwhile, and paints only those lines when nothing else changed (the
// rows already shown are scrolled, not painted again). Scrolls by pixels, but its own scrolls and
// the end of its range stop on whole rows, so that the top row is never cut off under the header.
class MonitorGridView : public QTableView
{
    Q_OBJECT
public:
    explicit MonitorGridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    void holdLayouts() { m_holding = true; }
    // Lays out the held rows; `newestRow` is the last appended row, `scroll` whether to bring it
    // into view.
    void layOutAppended(int newestRow, bool scroll);

    void doItemsLayout() override;

protected:
    void updateGeometries() override;

private:
    // Moves the scroll position down to the next whole row (rows are all of one height).
    void alignToRows();

    bool m_holding = false;
    bool m_repaintAll = true;
    int m_firstHeldRow = -1;
};
