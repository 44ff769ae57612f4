#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class QTableWidget;

// The right-click menu of a grid's row: selects the row under the pointer and offers the entries,
// each called with that row. A click outside the rows offers nothing. An entry without an action
// is shown greyed.
namespace RowPopupMenu {

struct Entry
{
    QString text;
    std::function<void(int row)> action;
};

void show(QTableWidget *grid, const QPoint &position, const QList<Entry> &entries);

} // namespace RowPopupMenu
