#include "monitorgridview.h"

#include "monitorscrollbar.h"

#include <QHeaderView>

MonitorGridView::MonitorGridView(QWidget *parent) : QTableView(parent)
{
    setVerticalScrollBar(new MonitorScrollBar(Qt::Vertical, this));
}

void MonitorGridView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    QTableView::updateGeometries();
    // The end of the range lies on a whole row: scrolled to its end, the grid shows whole rows from
    // the top, with less than a row left empty below the newest.
    const int step = verticalHeader()->defaultSectionSize();
    if (step > 0 && bar->maximum() % step != 0)
        bar->setMaximum(bar->maximum() + step - bar->maximum() % step);
    // The table's own range, short of the rounding, may have pulled the position back from the end.
    if (before > bar->value())
        bar->setValue(qMin(before, bar->maximum()));
}

void MonitorGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    alignToRows();
}

void MonitorGridView::alignToRows()
{
    const int step = verticalHeader()->defaultSectionSize();
    QScrollBar *bar = verticalScrollBar();
    if (step > 0 && bar->value() % step != 0)
        bar->setValue(qMin(bar->maximum(), bar->value() + step - bar->value() % step));
}

void MonitorGridView::doItemsLayout()
{
    // Paints and scrolling by the user go on meanwhile; only the scroll range waits.
    if (!m_holding)
        QTableView::doItemsLayout();
}

void MonitorGridView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    // Rows that go or move shift what is shown: the next layout repaints everything.
    const auto repaintAll = [this] { m_repaintAll = true; };
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaintAll);
    connect(model, &QAbstractItemModel::modelReset, this, repaintAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, repaintAll);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        if (m_firstHeldRow < 0 || first < m_firstHeldRow)
            m_firstHeldRow = first;
    });
}

void MonitorGridView::layOutAppended(int newestRow, bool scroll)
{
    m_holding = false;
    const bool all = m_repaintAll || m_firstHeldRow < 0;
    const int firstNew = m_firstHeldRow;
    m_repaintAll = false;
    m_firstHeldRow = -1;
    if (!isVisible()) {
        m_repaintAll = true;
        return; // laid out when shown
    }
    if (all) {
        QTableView::doItemsLayout();
    } else {
        // Rows were only added at the end: the scroll range grows, the rows shown keep their
        // pixels (scrolling moves them), and only the new rows are painted. This needs scrolling
        // by pixels: by items, a grid scrolled to its end aligns its last row with the bottom,
        // and that alignment moves when rows come without the pixels moving with it.
        updateGeometries();
    }
    if (scroll && newestRow >= 0 && model())
        scrollTo(model()->index(newestRow, 1), QAbstractItemView::EnsureVisible);
    if (!all) {
        // From the row before the new ones: it may have been cut off at the bottom.
        const int top = qMax(0, visualRect(model()->index(qMax(0, firstNew - 1), 1)).top());
        if (top < viewport()->height())
            viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
    }
}
