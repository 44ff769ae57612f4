#pragma once

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

class PlanViewForm;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class InternalMoveTreeWidget;

// "PlanView Tree": the named views of the building under their parent views. A click opens a
// view in the plan view; the pop-up adds, deletes, saves and re-pictures views; a view is moved
// under another by dragging it there, and renamed by editing its text.
class PlanViewTreeToolBoxForm : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("PlanView Tree");
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit PlanViewTreeToolBoxForm(PlanViewForm *planView, QWidget *parent = nullptr);

    InternalMoveTreeWidget *tree() const { return TreeView; }
    QTreeWidgetItem *nodeFor(qint64 viewId) const;
    qint64 selectedView() const;

    void BuildViewTree();
    // Opens the selected view in the plan view.
    void TreeView_NodeClick();
    // Selects and opens a view by its number; false when the tree has no such view.
    bool navigate(qint64 viewId);
    void selectNode(QTreeWidgetItem *item);

    void AddNew_Click();
    void Delete_Click();
    void SaveView_Click();
    void LoadDifferentPicture_Click();
    // The drop of one view onto another: it becomes the target's first child.
    void moveView(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    void ExpandButton_Click();
    void UnExpandAllButton_Click();
    QMenu *popupMenu() const { return RightMouseButtonMenu; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void AddChildViews(QTreeWidgetItem *parent, qint64 parentId, QSet<qint64> &placed);
    void renamed(QTreeWidgetItem *item);
    void reportFailure(const QString &text);

    QPointer<PlanViewForm> m_planView;
    InternalMoveTreeWidget *TreeView;
    QPushButton *ExpandButton;
    QPushButton *UnExpandAllButton;
    QMenu *RightMouseButtonMenu;
    QTimer EditThisNodeTimer;
    bool m_building = false;
    bool m_geometryApplied = false;
    bool m_loaded = false;
};
