#pragma once

#include <QTreeWidget>

// A tree whose nodes are dragged within the tree itself, with a drop indicator: a drop does not
// move any node but reports the node dragged (the tree's current node) and the node it was
// dropped on, and the owner stores the move and rebuilds the tree. Drags from any other widget
// or program are refused: the tree knows its own drags by a mark it puts into their data.
class InternalMoveTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit InternalMoveTreeWidget(QWidget *parent = nullptr);

    // Off (the default): a drag is taken anywhere in the tree, and a drop beside the nodes is
    // reported with no target. On: a drag is taken only over a node that can hold it (not over
    // the dragged node or its own branch), and only drops on a node are reported.
    void setDropsOnNodesOnly(bool on) { m_nodesOnly = on; }

signals:
    // Soon after the drop; target is null when the drop landed on no node.
    void dropped(QTreeWidgetItem *moved, QTreeWidgetItem *target);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isOwnDrag(const QMimeData *data) const;

    bool m_nodesOnly = false;
};
