/*
 * A tree that accepts drops only from drags it started itself. mimeData stamps each drag it starts
 * with a mark built from the process id and this tree's address, and the drag handlers ignore
 * anything without that same mark. A drop moves nothing in the tree. It reports the current item
 * and the item under the drop point through dropped, queued, for the owner to act on.
 */
#include "droptreewidget.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

namespace {
const QString OwnDragFormat = QStringLiteral("application/x-vantorel-tree-drag");

QByteArray mark(const DropTreeWidget *tree)
{
    // Both parts matter: another tree in this process has a different address, and another running
    // instance could share the address but not the pid.
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(tree));
}
} // namespace

DropTreeWidget::DropTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setAutoScroll(true);
}

QMimeData *DropTreeWidget::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QMimeData *data = QTreeWidget::mimeData(items);
    if (data)
        data->setData(OwnDragFormat, mark(this));
    return data;
}

bool DropTreeWidget::isOwnDrag(const QMimeData *data) const
{
    return data && data->data(OwnDragFormat) == mark(this);
}

void DropTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void DropTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    // The base handler runs first; this then sets the action to a move.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DropTreeWidget::dropEvent(QDropEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The owner moves the rows and rebuilds; the tree itself moves nothing. The rebuild waits
    // until the drag has ended, so that no node the drag still holds is deleted under it.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QTreeWidgetItem *moved = currentItem();
    // The target is null when the drop lands on empty space below the items.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QMetaObject::invokeMethod(
        this, [this, moved, target] { emit dropped(moved, target); }, Qt::QueuedConnection);
}
