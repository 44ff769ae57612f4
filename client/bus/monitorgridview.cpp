#include "monitorgridview.h"

void MonitorGridView::doItemsLayout()
{
    // Paints and scrolling by the user go on meanwhile; only the scroll range waits.
    if (!m_holding)
        QTableView::doItemsLayout();
}

void MonitorGridView::layOutAppended(int newestRow, bool scroll)
{
    m_holding = false;
    if (!isVisible())
        return; // laid out when shown
    QTableView::doItemsLayout();
    if (scroll && newestRow >= 0 && model())
        scrollTo(model()->index(newestRow, 1), QAbstractItemView::EnsureVisible);
}
