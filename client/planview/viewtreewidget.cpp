/*
 * Shows the view tree and lets a view be dragged onto another view of the same widget, turning the
 * drop into a viewDropped signal instead of a move of items. mimeData stamps each drag with a
 * mark, the drag handlers refuse any drag without this widget's mark, and dropEvent cancels Qt's
 * own move.
 */
#include "viewtreewidget.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

namespace {
const QString OwnDragFormat = QStringLiteral("application/x-vantorel-view-drag");

// Process id and widget address together, so a drag from another process or another tree carries a
// different mark.
QByteArray mark(const ViewTreeWidget *tree)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(tree));
}
} // namespace

ViewTreeWidget::ViewTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the edit key opens a label for editing.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

QMimeData *ViewTreeWidget::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QMimeData *data = QTreeWidget::mimeData(items);
    if (data)
        data->setData(OwnDragFormat, mark(this));
    return data;
}

bool ViewTreeWidget::isOwnDrag(const QMimeData *data) const
{
    return data && data->data(OwnDragFormat) == mark(this);
}

void ViewTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void ViewTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Positions over empty space are refused too, so an accepted drop has a target item.
    if (!isOwnDrag(event->mimeData()) || !itemAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
}

void ViewTreeWidget::dropEvent(QDropEvent *event)
{
    // The tree is rebuilt from the table after a move; Qt's own move is never applied.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The dragged item is taken as the current one; the selection holds one item at a time.
    QTreeWidgetItem *dragged = currentItem();
    if (isOwnDrag(event->mimeData()) && target && dragged)
        emit viewDropped(dragged, target);
}
