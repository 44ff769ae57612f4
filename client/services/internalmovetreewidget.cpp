#include "internalmovetreewidget.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPersistentModelIndex>

namespace {
const QString OwnDragFormat = QStringLiteral("application/x-vantorel-tree-drag");

QByteArray mark(const InternalMoveTreeWidget *tree)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(tree));
}
} // namespace

InternalMoveTreeWidget::InternalMoveTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

QMimeData *InternalMoveTreeWidget::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QMimeData *data = QTreeWidget::mimeData(items);
    if (data)
        data->setData(OwnDragFormat, mark(this));
    return data;
}

bool InternalMoveTreeWidget::isOwnDrag(const QMimeData *data) const
{
    return data && data->data(OwnDragFormat) == mark(this);
}

void InternalMoveTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void InternalMoveTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnDrag(event->mimeData()) || (m_nodesOnly && !itemAt(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    if (m_nodesOnly)
        return; // the tree's own rules: no drop on the dragged node or inside its branch
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void InternalMoveTreeWidget::dropEvent(QDropEvent *event)
{
    if (!isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The owner moves the rows and rebuilds; the tree itself moves nothing. The rebuild waits
    // until the drag has ended, so that no node the drag still holds is deleted under it; the
    // nodes are held by index meanwhile, so that one gone by then is reported as none.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const QPersistentModelIndex moved = currentIndex();
    const QPersistentModelIndex target = indexAt(event->position().toPoint());
    if (m_nodesOnly && (!moved.isValid() || !target.isValid()))
        return;
    QMetaObject::invokeMethod(
        this, [this, moved, target] { emit dropped(itemFromIndex(moved), itemFromIndex(target)); },
        Qt::QueuedConnection);
}
