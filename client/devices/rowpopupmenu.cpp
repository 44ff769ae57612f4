/*
 * Shows a modal context menu for the grid row under a viewport point and selects that row first.
 * Each entry's action gets the row as it was when the menu opened.
 */
#include "rowpopupmenu.h"

#include <QMenu>
#include <QTableWidget>

namespace RowPopupMenu {

void show(QTableWidget *grid, const QPoint &position, const QList<Entry> &entries)
{
    // rowAt gives -1 below the last row, so no menu opens there.
    const int row = grid->rowAt(position.y());
    if (row < 0)
        return;
    grid->selectRow(row);
    QMenu menu(grid);
    menu.setObjectName(QStringLiteral("RightMousePopupMenu"));
    for (const Entry &entry : entries) {
        QAction *item = menu.addAction(entry.text);
        if (entry.action)
            QObject::connect(item, &QAction::triggered, grid, [action = entry.action, row] { action(row); });
        else
            item->setEnabled(false);
    }
    menu.exec(grid->viewport()->mapToGlobal(position));
}

} // namespace RowPopupMenu
