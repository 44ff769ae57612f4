/*
 * Shows the view table of ViewTreeStore as a tree and keeps the tree, the store and the plan view
 * form in step. The tree is rebuilt recursively from the views whose parent is 0, and a rebuild
 * keeps expansion, selection and scroll by view id. Adding, renaming, deleting and moving write to
 * the store first and change the tree only on success; failures go to reportFailure. m_building is
 * true while code changes item text, so itemChanged does not take those changes as renames.
 * Selecting a node opens its view in the plan view, and closing this window closes the plan view
 * too.
 */
#include "planviewtreetoolboxform.h"

#include "configdatabase.h"
#include "messagebox.h"
#include "planviewform.h"
#include "planwindowplace.h"
#include "vantorelmodule.h"
#include "viewtreestore.h"
#include "internalmovetreewidget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Shown when VantorelModule::IsValidName rejects an edited label.
const QString BadName = QStringLiteral("Sorry, you can only use Letters and Numbers for names in the tree... "
                                       "names can not begin with a numeric...");

} // namespace

PlanViewTreeToolBoxForm::PlanViewTreeToolBoxForm(PlanViewForm *planView, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_planView(planView), TreeView(new InternalMoveTreeWidget),
      ExpandButton(new QPushButton(QStringLiteral("Expand All"))),
      UnExpandAllButton(new QPushButton(QStringLiteral("Close All"))), RightMouseButtonMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("PlanViewTreeToolBoxForm"));
    setWindowTitle(Caption);
    // The window deletes itself once closed, and the QPointer fields holding it elsewhere then
    // become null.
    setAttribute(Qt::WA_DeleteOnClose);
    // 400 x 1275 twips at the least; 4500 x 6000 at first.
    setMinimumSize(27, 85);
    resize(300, 400);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click never starts editing; only the edit key or the rename timer opens the editor.
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    TreeView->setDropsOnNodesOnly(true);
    ExpandButton->setObjectName(QStringLiteral("ExpandButton"));
    UnExpandAllButton->setObjectName(QStringLiteral("UnExpandAllButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExpandButton);
    buttons->addWidget(UnExpandAllButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(TreeView);

    RightMouseButtonMenu->setObjectName(QStringLiteral("RightMouseButtonMenu"));
    RightMouseButtonMenu->addAction(QStringLiteral("Add New"), this, &PlanViewTreeToolBoxForm::AddNew_Click)
        ->setObjectName(QStringLiteral("AddNew"));
    RightMouseButtonMenu->addAction(QStringLiteral("Delete"), this, &PlanViewTreeToolBoxForm::Delete_Click)
        ->setObjectName(QStringLiteral("Delete"));
    RightMouseButtonMenu
        ->addAction(QStringLiteral("Save this View"), this, &PlanViewTreeToolBoxForm::SaveView_Click)
        ->setObjectName(QStringLiteral("SaveView"));
    RightMouseButtonMenu
        ->addAction(QStringLiteral("Load Different Picture"), this,
                    &PlanViewTreeToolBoxForm::LoadDifferentPicture_Click)
        ->setObjectName(QStringLiteral("LoadDifferentPicture"));

    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click selects the item under the pointer, or clears the selection over empty space.
    // The menu shows only over an item, so its actions find a current item.
    connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = TreeView->itemAt(pos);
        selectNode(item);
        if (item)
            RightMouseButtonMenu->popup(TreeView->viewport()->mapToGlobal(pos));
    });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        selectNode(item);
        TreeView_NodeClick();
    });
    // itemChanged also fires for the setText, setData and setIcon calls made while building, and
    // m_building filters those out.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_building)
            renamed(item);
    });
    connect(TreeView, &InternalMoveTreeWidget::dropped, this, &PlanViewTreeToolBoxForm::moveView);
    connect(ExpandButton, &QPushButton::clicked, this, &PlanViewTreeToolBoxForm::ExpandButton_Click);
    connect(UnExpandAllButton, &QPushButton::clicked, this,
            &PlanViewTreeToolBoxForm::UnExpandAllButton_Click);
    EditThisNodeTimer.setSingleShot(true);
    EditThisNodeTimer.setInterval(600);
    // Opens the editor on whatever item is current when the 600 ms run out; a finished edit
    // arrives through itemChanged at renamed.
    connect(&EditThisNodeTimer, &QTimer::timeout, this, [this] {
        if (QTreeWidgetItem *item = TreeView->currentItem())
            TreeView->editItem(item);
    });

    ViewTreeStore views(ConfigDatabase::db());
    // A failure here is only written to the monitor, when one is set, and loading goes on.
    if (!views.ensureFirstView() && m_planView && m_planView->services().monitor)
        m_planView->services().monitor(QStringLiteral("ERROR ***"), views.lastError());
    BuildViewTree();
    // The first top-level view is opened as the window loads.
    if (TreeView->topLevelItemCount() > 0) {
        selectNode(TreeView->topLevelItem(0));
        TreeView_NodeClick();
    }
    // The first build restores no expansion, so every node starts expanded here.
    TreeView->expandAll();
}

QTreeWidgetItem *PlanViewTreeToolBoxForm::nodeFor(qint64 viewId) const
{
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if ((*it)->data(0, IdRole).toLongLong() == viewId)
            return *it;
    return nullptr;
}

qint64 PlanViewTreeToolBoxForm::selectedView() const
{
    QTreeWidgetItem *item = TreeView->currentItem();
    // 0 means nothing is selected; callers test for it.
    return item && item->isSelected() ? item->data(0, IdRole).toLongLong() : 0;
}

void PlanViewTreeToolBoxForm::selectNode(QTreeWidgetItem *item)
{
    if (item) {
        TreeView->setCurrentItem(item);
    } else {
        // A null item clears both the selection and the current item.
        TreeView->clearSelection();
        TreeView->setCurrentItem(nullptr);
    }
}

void PlanViewTreeToolBoxForm::BuildViewTree()
{
    m_building = true;
    QSet<qint64> expanded;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, IdRole).toLongLong());
    // Expansion is restored only when nodes existed before; after the first build the constructor
    // expands everything.
    const bool hadNodes = TreeView->topLevelItemCount() > 0;
    const qint64 selected = selectedView();
    const int scroll = TreeView->verticalScrollBar() ? TreeView->verticalScrollBar()->value() : 0;
    TreeView->clear();
    QSet<qint64> placed;
    // The roots are the views whose parent is 0. A view reached only through other views that
    // never lead back to 0 is not shown.
    AddChildViews(nullptr, 0, placed);
    if (hadNodes)
        for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
            (*it)->setExpanded(expanded.contains((*it)->data(0, IdRole).toLongLong()));
    // Selection is found again by view id, so a view that disappeared from the store leaves
    // nothing current.
    if (QTreeWidgetItem *again = selected ? nodeFor(selected) : nullptr)
        TreeView->setCurrentItem(again);
    TreeView->verticalScrollBar()->setValue(scroll);
    m_building = false;
}

void PlanViewTreeToolBoxForm::AddChildViews(QTreeWidgetItem *parent, qint64 parentId, QSet<qint64> &placed)
{
    ViewTreeStore store(ConfigDatabase::db());
    for (const ViewTreeStore::View &view : store.children(parentId)) {
        // A table whose rows name each other as parents is shown once, never in a loop.
        if (placed.contains(view.id))
            continue;
        placed.insert(view.id);
        // Children are appended in the order store.children returns them.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
        item->setText(0, view.label);
        item->setData(0, IdRole, view.id);
        // Top-level views get the home icon, and deeper views the file icon.
        item->setIcon(0, style()->standardIcon(parent ? QStyle::SP_FileIcon : QStyle::SP_DirHomeIcon));
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        AddChildViews(item, view.id, placed);
    }
}

void PlanViewTreeToolBoxForm::TreeView_NodeClick()
{
    QTreeWidgetItem *item = TreeView->currentItem();
    if (!item || !m_planView)
        return;
    m_planView->openView(item->data(0, IdRole).toLongLong(), item->text(0));
}

bool PlanViewTreeToolBoxForm::navigate(qint64 viewId)
{
    // Searches only the tree as last built, without reloading the store.
    QTreeWidgetItem *item = nodeFor(viewId);
    if (!item)
        return false;
    selectNode(item);
    TreeView->scrollToItem(item);
    TreeView_NodeClick();
    return true;
}

void PlanViewTreeToolBoxForm::AddNew_Click()
{
    QTreeWidgetItem *parent = TreeView->currentItem();
    if (!parent)
        return;
    parent->setExpanded(true);
    ViewTreeStore store(ConfigDatabase::db());
    // addChild returns 0 on failure, and then no tree node is made.
    const qint64 id = store.addChild(parent->data(0, IdRole).toLongLong());
    if (id == 0) {
        reportFailure(store.lastError());
        return;
    }
    // The node is added directly instead of rebuilding, so the rest of the tree keeps its state.
    // Its label shows "New View" until the timer opens the editor.
    m_building = true;
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, QStringLiteral("New View"));
    item->setData(0, IdRole, id);
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    m_building = false;
    selectNode(item);
    EditThisNodeTimer.start();
}

void PlanViewTreeToolBoxForm::renamed(QTreeWidgetItem *item)
{
    const qint64 id = item->data(0, IdRole).toLongLong();
    ViewTreeStore store(ConfigDatabase::db());
    const std::optional<ViewTreeStore::View> view = store.view(id);
    const QString text = item->text(0);
    // An unchanged label writes nothing.
    if (view && text == view->label)
        return;
    if (!VantorelModule::IsValidName(text)) {
        m_building = true;
        // An invalid name puts back the stored label, or "New View" when the store has no such
        // row. m_building keeps this change from coming back here.
        item->setText(0, view ? view->label : QStringLiteral("New View"));
        m_building = false;
        MessageBox::show(QMessageBox::Warning, BadName, QMessageBox::Ok, QMessageBox::Ok, this);
        return;
    }
    // A valid name for an id missing from the store writes nothing.
    if (view && !store.rename(id, text))
        reportFailure(store.lastError());
}

void PlanViewTreeToolBoxForm::Delete_Click()
{
    QTreeWidgetItem *item = TreeView->currentItem();
    if (!item)
        return;
    // Only the first top-level node counts as the whole plan view; any other top-level node is
    // deleted like an ordinary view.
    const bool root = TreeView->indexOfTopLevelItem(item) == 0;
    const QString question =
        root ? QStringLiteral("You about to delete your entire Planview information!\n\nAre you sure?")
             : QStringLiteral(
                   "You about to delete this View and any subfolders of this View from your project...\n\n"
                   "Are you sure?");
    // Asked before anything is written: no transaction waits on the operator.
    const QString title = root ? QStringLiteral("Planview - delete all Planview Information!")
                               : QStringLiteral("Planview - delete this View");
    if (MessageBox::ask(title, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No, this) != QMessageBox::Yes)
        return;
    ViewTreeStore store(ConfigDatabase::db());
    // A negative count means the store failed, and then the tree is left untouched.
    if (store.deleteSubtree(item->data(0, IdRole).toLongLong()) < 0) {
        reportFailure(store.lastError());
        return;
    }
    // Deleting the item also removes its child nodes from the tree.
    delete item;
    if (root) {
        // The rebuilt tree is read back from the store. If it has views, the first one is opened,
        // zoomed to extents and saved.
        BuildViewTree();
        if (TreeView->topLevelItemCount() > 0 && m_planView) {
            selectNode(TreeView->topLevelItem(0));
            TreeView_NodeClick();
            m_planView->ZoomtoExtentsMenuItem_Click();
            m_planView->saveView(selectedView());
        }
    }
}

void PlanViewTreeToolBoxForm::SaveView_Click()
{
    // Both actions do nothing when no view is selected or the plan view is gone.
    if (const qint64 id = selectedView(); id != 0 && m_planView)
        m_planView->saveView(id);
}

void PlanViewTreeToolBoxForm::LoadDifferentPicture_Click()
{
    if (const qint64 id = selectedView(); id != 0 && m_planView)
        m_planView->loadDifferentPicture(id);
}

void PlanViewTreeToolBoxForm::moveView(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!dragged || !target)
        return;
    ViewTreeStore store(ConfigDatabase::db());
    // Only Moved rebuilds the tree from the store. Refused is silent, and Failed is reported.
    switch (store.move(dragged->data(0, IdRole).toLongLong(), target->data(0, IdRole).toLongLong())) {
    case ViewTreeStore::Move::Moved:
        BuildViewTree();
        break;
    case ViewTreeStore::Move::Refused:
        break;
    case ViewTreeStore::Move::Failed:
        reportFailure(store.lastError());
        break;
    }
}

void PlanViewTreeToolBoxForm::ExpandButton_Click()
{
    TreeView->expandAll();
    TreeView->setFocus();
}

void PlanViewTreeToolBoxForm::UnExpandAllButton_Click()
{
    bool first = true;
    // Preorder puts the first top-level node first, so only it stays expanded and its direct
    // children remain visible.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        (*it)->setExpanded(first);
        first = false;
    }
}

void PlanViewTreeToolBoxForm::reportFailure(const QString &text)
{
    // The monitor line is optional; the message box always shows.
    if (m_planView && m_planView->services().monitor)
        m_planView->services().monitor(QStringLiteral("ERROR ***"), text);
    MessageBox::information(text, this);
}

void PlanViewTreeToolBoxForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The stored place is applied on the first show after construction or after a close, so hiding
    // and re-showing keeps the window where it is. The fallback of 5000 x 4000 twips gives 333 x
    // 266 pixels.
    if (m_geometryApplied)
        return;
    m_geometryApplied = true;
    PlanWindowPlace::restore(this, QStringLiteral("Planviewtreetoolbox"), 5000, 4000);
}

void PlanViewTreeToolBoxForm::closeEvent(QCloseEvent *event)
{
    PlanWindowPlace::save(this, QStringLiteral("Planviewtreetoolbox"));
    // Cleared so that the next show restores the stored place again.
    m_geometryApplied = false;
    event->accept();
    if (m_planView) {
        PlanViewForm *planView = m_planView;
        // m_planView is cleared before the plan view is closed, so a second closeEvent does not
        // close it again.
        m_planView = nullptr;
        planView->showNormal();
        planView->close();
    }
}
