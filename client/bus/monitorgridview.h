#pragma once

#include <QTableView>

// The grid of the monitor window. While lines are being appended (holdLayouts()), the grid is
// not laid out and repainted at every turn of the event loop; layOutAppended() does it once for
// all the lines that came meanwhile, and paints only those lines when nothing else changed (the
// rows already shown are scrolled, not painted again). Scrolls by pixels.
class MonitorGridView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

    void setModel(QAbstractItemModel *model) override;

    void holdLayouts() { m_holding = true; }
    // Lays out the held rows; `newestRow` is the last appended row, `scroll` whether to bring it
    // into view.
    void layOutAppended(int newestRow, bool scroll);

    void doItemsLayout() override;

private:
    bool m_holding = false;
    bool m_repaintAll = true;
    int m_firstHeldRow = -1;
};
