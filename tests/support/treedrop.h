#pragma once

#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>

// Drag and drop in a tree without a running drag (the offscreen platform runs none): the data a
// drag of an item carries, and a drop of it on another item handed to the tree's dropEvent, as
// a drag ending there hands it.
namespace TreeDrop {

inline QMimeData *dragData(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return tree->model()->mimeData({tree->indexFromItem(item)});
}

// Drops data (taken over) at a point of the tree's viewport.
inline void dropAt(QTreeWidget *tree, QMimeData *data, QPoint at)
{
    struct Access : QTreeWidget
    {
        static void drop(QTreeWidget *t, QDropEvent *e) { (t->*(&Access::dropEvent))(e); }
    };
    QDropEvent event(at, Qt::MoveAction, data, Qt::LeftButton, {});
    Access::drop(tree, &event);
    delete data;
}

// Drops data (taken over) at the centre of target.
inline void drop(QTreeWidget *tree, QMimeData *data, QTreeWidgetItem *target)
{
    dropAt(tree, data, tree->visualItemRect(target).center());
}

} // namespace TreeDrop
