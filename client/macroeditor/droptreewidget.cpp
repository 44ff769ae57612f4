#include "droptreewidget.h"

#include <QDropEvent>

DropTreeWidget::DropTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAutoScroll(true);
}

void DropTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void DropTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DropTreeWidget::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The owner moves the rows and rebuilds; the tree itself moves nothing. The rebuild waits
    // until the drag has ended, so that no node the drag still holds is deleted under it.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QTreeWidgetItem *moved = currentItem();
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QMetaObject::invokeMethod(
        this, [this, moved, target] { emit dropped(moved, target); }, Qt::QueuedConnection);
}
