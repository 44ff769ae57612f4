#pragma once

#include <QTreeWidget>

// The tree of the view-tree window. A view is dragged onto another view of the same tree; drops
// from anywhere else are refused (the tree knows its own drags by a mark in their data). The
// window decides what a drop does.
class ViewTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ViewTreeWidget(QWidget *parent = nullptr);

signals:
    void viewDropped(QTreeWidgetItem *dragged, QTreeWidgetItem *target);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isOwnDrag(const QMimeData *data) const;
};
