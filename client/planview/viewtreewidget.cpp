#include "viewtreewidget.h"

#include <QDropEvent>

ViewTreeWidget::ViewTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void ViewTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void ViewTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this || !itemAt(event->position().toPoint())) {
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
    QTreeWidgetItem *dragged = currentItem();
    if (event->source() == this && target && dragged)
        emit viewDropped(dragged, target);
}
