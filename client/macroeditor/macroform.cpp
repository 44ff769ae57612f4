/*
 * Hosts the macro editor window: a tree of the stored folders and macros, a line view of the
 * selected macro with a column of brief line comments, a comment box, the entry tab strip, a delay
 * row and run and close buttons. Pressing a node rebuilds the line view from the store into
 * m_lines, whose rows match the line view's and the comment column's one for one. Every edit (tab
 * entries, delays, pasted, deleted or dragged lines) changes m_lines, saves the whole list under
 * the macro's name and reloads it. m_filling is raised around every change the code makes itself,
 * so the itemChanged and textChanged handlers store only what the operator typed. Sizes come from
 * MacroFormLayout in twips, are turned into pixels and are then widened to fit captions.
 */
#include "macroform.h"

#include "clientsettings.h"
#include "findtextform.h"
#include "internalmovetreewidget.h"
#include "macroentrytabs.h"
#include "macrolinereader.h"
#include "macrosaver.h"
#include "messagebox.h"
#include "numbertext.h"
#include "taggedcommand.h"
#include "vantorelmodule.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTimer>

namespace {

// The comment box shows this as its placeholder; a stored comment equal to it is shown as an empty
// box.
const QString NoComments = QStringLiteral("<no comments>");
// Marks the selected node, the pressed line with its comment row, and the running line; it is also
// the trees' highlight colour.
const QColor MarkColour(192, 192, 255);
// Shown on a renamed node while its new name is being stored; it becomes MarkColour on success and
// is cleared on a duplicate.
const QColor RenameColour(192, 192, 192);
// The layout rules speak of the window's outer size: its frame, title bar and menu bar, in
// twips, beside the client area the controls stand in.
constexpr int FrameWidth = 120;
// Both are subtracted from the layout's twip sizes before they become pixels, and added back when
// layoutControls passes the window's size to the layout.
constexpr int FrameHeight = 720;
// The macro tree is the editor's main control: the smallest window still shows this many rows.
constexpr int MinimumTreeRows = 4;

// The stored comment as the box shows it: the placeholder stands for an empty one.
QString shownComment(const QString &stored)
{
    return stored == NoComments ? QString() : stored;
}

// Always appends "..", even when nothing was cut: "Open doors" gives "Open doors.." and an empty
// comment gives "..".
QString brief(const QString &comment)
{
    return comment.left(15) + QStringLiteral("..");
}

// The root "Macros" of the macro tree stands out in bold.
QFont rootFont()
{
    // Also measured by rowHeight, so that the smallest window leaves room for bold rows as tall as
    // the root's.
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    return bold;
}

// The height of a row of a tree of names with small icons, in that font, as its delegate sizes one.
int rowHeight(const QTreeWidget *tree, const QFont &font)
{
    // Builds an option the way an item delegate would for a named row with a folder icon, and asks
    // the style for that item's size, so the height follows the font and style in use.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("Macros");
    option.icon = tree->style()->standardIcon(QStyle::SP_DirIcon);
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    // A tree with no icon size of its own is measured with the style's small icon size.
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(icon, icon);
    return tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tree).height();
}

} // namespace

// Creates every control as a child of m_body inside the scroll area; only the menu bar lies
// outside it. Nothing is read from the database here: Form_Load fills the trees and lists.
MacroForm::MacroForm(Services services, QWidget *owner)
    : QWidget(owner, Qt::Window), m_services(std::move(services))
{
    setObjectName(QStringLiteral("MacroForm"));
    setWindowTitle(QStringLiteral("Macros"));
    m_menuBar = new QMenuBar(this);
    // Should larger fonts push the controls past the window's edges, the window scrolls to them.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("MacroFormScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // layoutControls sizes the body itself, to reach the farthest control, so the scroll bars
    // appear only when the controls pass the viewport.
    m_scroll->setWidgetResizable(false);
    m_body = new QWidget;
    m_scroll->setWidget(m_body);

    MacroTree = new InternalMoveTreeWidget(m_body);
    MacroTree->setObjectName(QStringLiteral("MacroTree"));
    MacroTree->setHeaderHidden(true);
    // Names are never edited by a click or key; only RenameSelected opens the editor.
    MacroTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MacroTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see presses on the tree's empty area, where no item is pressed.
    MacroTree->viewport()->installEventFilter(this);

    ExpandButton = new QPushButton(QStringLiteral("Expand All"), m_body);
    UnExpandAllButton = new QPushButton(QStringLiteral("Close All"), m_body);
    CommentsLabel = new QLabel(m_body);
    CommentsLabel->setObjectName(QStringLiteral("CommentsLabel"));
    MacroCommentsTextBox = new QPlainTextEdit(m_body);
    MacroCommentsTextBox->setObjectName(QStringLiteral("MacroCommentsTextBox"));
    MacroCommentsTextBox->setPlaceholderText(NoComments);
    // Lets eventFilter reload the lines when the comment box loses the focus.
    MacroCommentsTextBox->installEventFilter(this);

    SelectionTab = new MacroEntryTabs(m_body);
    // The tab strip is given the function itself, so it opens its connection on each use as the
    // form does.
    SelectionTab->setDatabase(m_services.database);
    m_detailsHeading = new QLabel(QStringLiteral("Macro Details"), m_body);
    CommentsCheck = new QCheckBox(QStringLiteral("Comments (brief)"), m_body);
    CommentsCheck->setChecked(true);

    MacroDetailsTree = new InternalMoveTreeWidget(m_body);
    MacroDetailsTree->setObjectName(QStringLiteral("MacroDetailsTree"));
    MacroDetailsTree->setHeaderHidden(true);
    MacroDetailsTree->setRootIsDecorated(false);
    MacroDetailsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // With per-item scrolling the scroll value is a row index in both trees, so passing it on
    // keeps each comment row beside its line.
    MacroDetailsTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The selected node, line and running line show in light blue, as their marks do.
    for (QTreeWidget *tree :
         {static_cast<QTreeWidget *>(MacroTree), static_cast<QTreeWidget *>(MacroDetailsTree)}) {
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Highlight, MarkColour);
        // The highlighted text keeps the ordinary text colour so that it stays readable on the
        // light blue.
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        tree->setPalette(palette);
    }
    CommentsTree = new QTreeWidget(m_body);
    CommentsTree->setObjectName(QStringLiteral("CommentsTree"));
    CommentsTree->setHeaderHidden(true);
    CommentsTree->setRootIsDecorated(false);
    // The comment column has no scroll bar of its own; it scrolls only as the line view's scroll
    // bar drives it.
    CommentsTree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommentsTree->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // It takes neither focus nor selection; its marks are set as backgrounds by the code.
    CommentsTree->setFocusPolicy(Qt::NoFocus);
    CommentsTree->setSelectionMode(QAbstractItemView::NoSelection);

    DelayFrame = new QGroupBox(QStringLiteral("Insert a delay of:"), m_body);
    auto *delayRow = new QHBoxLayout(DelayFrame);
    // Starts at 0 H 0 M 1 S; a reload overwrites the boxes with the macro's last delay.
    DelayHoursTextBox = new QLineEdit(QStringLiteral("0"), DelayFrame);
    DelayMinutesTextBox = new QLineEdit(QStringLiteral("0"), DelayFrame);
    delaytextbox = new QLineEdit(QStringLiteral("1"), DelayFrame);
    enterdelaybutton = new QPushButton(QStringLiteral("Enter"), DelayFrame);
    DelayHoursTextBox->setObjectName(QStringLiteral("DelayHoursTextBox"));
    DelayMinutesTextBox->setObjectName(QStringLiteral("DelayMinutesTextBox"));
    delaytextbox->setObjectName(QStringLiteral("delaytextbox"));
    // Each box is followed by its unit label, then the Enter button ends the row.
    for (auto [edit, unit] :
         {std::pair{DelayHoursTextBox, "H"}, {DelayMinutesTextBox, "M"}, {delaytextbox, "S"}}) {
        delayRow->addWidget(edit);
        delayRow->addWidget(new QLabel(QString::fromLatin1(unit), DelayFrame));
    }
    delayRow->addWidget(enterdelaybutton);

    ViewRunningButton = new QPushButton(QStringLiteral("View Macros Running"), m_body);
    Test1button = new QPushButton(QStringLiteral("Run This Macro"), m_body);
    exitbutton = new QPushButton(QStringLiteral("Ok"), m_body);
    // The line view and its comment column lie over the right of the tab strip.
    for (QWidget *w : std::initializer_list<QWidget *>{m_detailsHeading, CommentsCheck, MacroDetailsTree,
                                                       CommentsTree, DelayFrame})
        w->raise();
    ExpandButton->raise();
    UnExpandAllButton->raise();

    // Rename and the creation of folders and macros start this timer; when it fires,
    // RenameSelected opens the editor on whichever node is selected at that moment.
    EditThisNodeTimer = new QTimer(this);
    EditThisNodeTimer->setSingleShot(true);
    EditThisNodeTimer->setInterval(600);
    connect(EditThisNodeTimer, &QTimer::timeout, this, &MacroForm::RenameSelected);

    buildMenus();

    connect(MacroTree, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem *item) { MacroTree_pressed(item); });
    connect(MacroTree, &QWidget::customContextMenuRequested, this, &MacroForm::MacroTree_contextMenu);
    connect(MacroTree, &QTreeWidget::itemChanged, this, &MacroForm::MacroTree_itemChanged);
    connect(MacroTree, &InternalMoveTreeWidget::dropped, this, &MacroForm::dropNode);
    connect(MacroDetailsTree, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem *item) { MacroDetailsTree_pressed(item); });
    connect(MacroDetailsTree, &QWidget::customContextMenuRequested, this,
            &MacroForm::MacroDetailsTree_contextMenu);
    connect(MacroDetailsTree, &InternalMoveTreeWidget::dropped, this,
            [this](QTreeWidgetItem *moved, QTreeWidgetItem *target) {
                if (!moved || !target || moved == target)
                    return;
                // Tree indices start at 0 and moveLine counts lines from 1, so both get 1 added:
                // dropping the first row on the third gives moveLine(1, 3).
                moveLine(MacroDetailsTree->indexOfTopLevelItem(moved) + 1,
                         MacroDetailsTree->indexOfTopLevelItem(target) + 1);
            });
    // The comment column keeps its lines beside the line view's.
    connect(MacroDetailsTree->verticalScrollBar(), &QScrollBar::valueChanged,
            CommentsTree->verticalScrollBar(), &QScrollBar::setValue);
    // Unchecking hides only the comment column; its rows are kept and stay in step with the lines.
    connect(CommentsCheck, &QCheckBox::toggled, CommentsTree, &QWidget::setVisible);
    connect(MacroCommentsTextBox, &QPlainTextEdit::textChanged, this,
            &MacroForm::MacroCommentsTextBox_Change);
    // Tab entries carry no comment of their own, so they go in with an empty one.
    connect(SelectionTab, &MacroEntryTabs::linesEntered, this,
            [this](const QStringList &commands) { enterLines(commands, QString()); });
    connect(enterdelaybutton, &QPushButton::clicked, this, &MacroForm::enterdelaybutton_Click);
    connect(ExpandButton, &QPushButton::clicked, this, [this] {
        MacroTree->expandAll();
        MacroTree->setFocus();
    });
    connect(UnExpandAllButton, &QPushButton::clicked, this, [this] {
        // The root is skipped so that its top level of folders and macros stays shown.
        for (QTreeWidgetItemIterator it(MacroTree); *it; ++it)
            if (*it != MacroTree->topLevelItem(0))
                (*it)->setExpanded(false);
        MacroTree->setFocus();
    });
    connect(ViewRunningButton, &QPushButton::clicked, this, [this] {
        if (m_services.showMacrosRunning)
            m_services.showMacrosRunning();
    });
    connect(Test1button, &QPushButton::clicked, this, [this] {
        // The macro is run by the selected node's name; a folder, the root or no selection runs
        // nothing.
        if (QTreeWidgetItem *node = selectedNode(); node && m_services.runMacro)
            m_services.runMacro(node->text(0));
    });
    connect(exitbutton, &QPushButton::clicked, this, &QWidget::close);

    // The menu bar's height is added to the pixel heights, since the layout's heights do not
    // include it.
    const int menuHeight = m_menuBar->sizeHint().height();
    // The smallest window is wider and taller than the layout rules' own minimum (9990 x 7500
    // twips), which would leave the lower block beyond the right edge (it stays where a wider
    // window put it) and no height at all for the macro tree below its buttons. At the design
    // width and above, the lower block follows the window's width; the height gives the tree
    // its rows.
    const int row = std::max(rowHeight(MacroTree, MacroTree->font()), rowHeight(MacroTree, rootFont()));
    // For example, with the tree's top at 40 px, rows of 20 px and a 1 px frame, the tree ends at
    // 40 + 80 + 2 = 122 px, which is 1830 twips when multiplied by 15, the factor this file uses
    // between pixels and twips.
    const int treeBottom = macroTreeTop() + MinimumTreeRows * row + 2 * MacroTree->frameWidth();
    const int smallestHeight =
        std::max(MacroFormLayout::MinimumHeight, MacroFormLayout::heightForTreeBottom(treeBottom * 15));
    setMinimumSize(MacroFormLayout::px(MacroFormLayout::DesignWidth - FrameWidth),
                   MacroFormLayout::px(smallestHeight - FrameHeight) + menuHeight);
    // The first size is the design size, widened until every caption of the tab strip shows.
    const int tabsWidth = SelectionTab->tabBar()->sizeHint().width() + 8;
    const int firstWidth = std::max(MacroFormLayout::DesignWidth, tabsWidth * 15 + 570);
    resize(MacroFormLayout::px(firstWidth - FrameWidth),
           MacroFormLayout::px(MacroFormLayout::DesignHeight - FrameHeight) + menuHeight);
}

MacroForm::~MacroForm() = default;

void MacroForm::buildMenus()
{
    // File offers New Folder, New Macro and Exit; Find opens a search over the macro tree that is
    // deleted when it closes.
    QMenu *file = m_menuBar->addMenu(QStringLiteral("File"));
    FileNewFolderMenuItem = file->addAction(QStringLiteral("New Folder"), this, &MacroForm::NewFolder);
    FileNewMacroMenuItem = file->addAction(QStringLiteral("New Macro"), this, &MacroForm::NewMacro);
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    FindMenuItem = m_menuBar->addAction(QStringLiteral("Find"));
    connect(FindMenuItem, &QAction::triggered, this, [this] {
        auto *find = new FindTextForm(MacroTree, this);
        find->setAttribute(Qt::WA_DeleteOnClose);
        find->show();
    });

    // The folder menu also serves the root; its Paste is off until a macro is copied.
    RightMouseOnFolderMenuItem = new QMenu(this);
    RightMouseOnFolderMenuItem->addAction(QStringLiteral("New Folder"), this, &MacroForm::NewFolder);
    RightMouseOnFolderMenuItem->addAction(QStringLiteral("New Macro"), this, &MacroForm::NewMacro);
    PasteMacrointoFolderMenuItem =
        RightMouseOnFolderMenuItem->addAction(QStringLiteral("Paste"), this, &MacroForm::PasteMacro);
    PasteMacrointoFolderMenuItem->setEnabled(false);
    RightMouseOnFolderMenuItem->addSeparator();
    // Rename goes through the timer rather than straight to the editor.
    RightMouseOnFolderMenuItem->addAction(QStringLiteral("Rename"), this,
                                          [this] { EditThisNodeTimer->start(); });
    RightMouseOnFolderMenuItem->addAction(QStringLiteral("Delete"), this, &MacroForm::DeleteFolder);

    // The macro menu's Paste is enabled by CopyMacro and turned off again after each paste.
    RightMouseOnMacroMenuItem = new QMenu(this);
    CopyMacroMenuItem =
        RightMouseOnMacroMenuItem->addAction(QStringLiteral("Copy"), this, &MacroForm::CopyMacro);
    PasteMacroMenuItem =
        RightMouseOnMacroMenuItem->addAction(QStringLiteral("Paste"), this, &MacroForm::PasteMacro);
    PasteMacroMenuItem->setEnabled(false);
    RightMouseOnMacroMenuItem->addAction(QStringLiteral("Rename"), this,
                                         [this] { EditThisNodeTimer->start(); });
    RightMouseOnMacroMenuItem->addSeparator();
    RightMouseOnMacroMenuItem->addAction(QStringLiteral("Delete"), this, &MacroForm::DeleteMacro);

    // The line menu's Paste stays disabled until a line has been copied.
    RightMouseOnMacroDetailsMenuItem = new QMenu(this);
    RightMouseOnMacroDetailsMenuItem->addAction(QStringLiteral("Copy"), this, &MacroForm::CopyLine);
    PasteLineMenuItem =
        RightMouseOnMacroDetailsMenuItem->addAction(QStringLiteral("Paste"), this, &MacroForm::PasteLine);
    PasteLineMenuItem->setEnabled(false);
    RightMouseOnMacroDetailsMenuItem->addAction(QStringLiteral("Delete"), this,
                                                &MacroForm::DeleteMacroDetailMenuItem_Click);
}

void MacroForm::resizeEvent(QResizeEvent *event)
{
    // Every resize lays the controls out again from the layout rules.
    QWidget::resizeEvent(event);
    layoutControls();
}

void MacroForm::layoutControls()
{
    // A minimized window's size is not laid out; the next resize after restoring does it.
    if (isMinimized())
        return;
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    m_scroll->setGeometry(0, menuHeight, width(), height() - menuHeight);
    // The layout takes the outer size in twips: an 800 x 600 px window with a 20 px menu bar gives
    // 800 * 15 + 120 = 12120 by 580 * 15 + 720 = 9420.
    const MacroFormLayout::Geometry g =
        m_layout.apply(width() * 15 + FrameWidth, (height() - menuHeight) * 15 + FrameHeight);
    auto place = [](QWidget *w, const QRect &twips) { w->setGeometry(MacroFormLayout::px(twips)); };
    place(MacroTree, g.macroTree);
    // "Expand All" and "Close All" keep their right edges and grow to the left to show their
    // captions whole.
    for (auto [button, twips] :
         {std::pair{UnExpandAllButton, g.closeAllButton}, {ExpandButton, g.expandButton}}) {
        // A 60 px box for a caption that needs 75 px has its left edge moved 15 px to the left and
        // its right edge unchanged; the height never falls below the hint either.
        QRect r = MacroFormLayout::px(twips);
        const QSize hint = button->sizeHint();
        if (hint.width() > r.width())
            r.setLeft(r.right() + 1 - hint.width());
        r.setHeight(std::max(r.height(), hint.height()));
        button->setGeometry(r);
    }
    // If Expand All, once widened, would reach Close All, it moves left to end 2 px before Close
    // All's left edge.
    if (ExpandButton->geometry().right() >= UnExpandAllButton->x())
        ExpandButton->move(UnExpandAllButton->x() - 2 - ExpandButton->width(), ExpandButton->y());
    // The tree keeps its bottom edge and starts below its buttons.
    const int treeTop = macroTreeTop();
    // The height is clamped at zero, for windows too short to show the tree below its buttons.
    MacroTree->setGeometry(MacroTree->x(), treeTop, MacroTree->width(),
                           std::max(0, MacroTree->geometry().bottom() + 1 - treeTop));
    place(CommentsLabel, g.commentsLabel);
    place(MacroCommentsTextBox, g.commentBox);
    // The design's label reaches a pixel into the box below it.
    CommentsLabel->resize(CommentsLabel->width(), MacroCommentsTextBox->y() - CommentsLabel->y());
    place(SelectionTab, g.selectionTab);
    place(m_detailsHeading, g.detailsHeading);
    place(CommentsCheck, g.commentsCheck);
    place(MacroDetailsTree, g.detailsTree);
    place(CommentsTree, g.commentsTree);
    place(DelayFrame, g.delayFrame);
    // The comment column shows the 15 characters of a brief comment and its ".."; it takes what
    // it needs from the line view beside it.
    const int commentsWidth = CommentsTree->fontMetrics().averageCharWidth() * 15 +
                              CommentsTree->fontMetrics().horizontalAdvance(QStringLiteral("..")) +
                              2 * CommentsTree->frameWidth() + 12;
    // The column grows only to the left; the check box above it moves by the same amount, and the
    // line view gives up that width at its right edge, so the three keep touching.
    if (commentsWidth > CommentsTree->width()) {
        const int more = commentsWidth - CommentsTree->width();
        CommentsTree->setGeometry(CommentsTree->geometry().adjusted(-more, 0, 0, 0));
        CommentsCheck->move(CommentsCheck->x() - more, CommentsCheck->y());
        MacroDetailsTree->setGeometry(MacroDetailsTree->geometry().adjusted(0, 0, -more, 0));
    }
    // The line view lies over the tab strip's pane, so its heading starts below the tab captions
    // (one row of them here) and the line view keeps its bottom edge.
    const int paneTop = SelectionTab->y() + SelectionTab->tabBar()->sizeHint().height() + 2;
    const int headingHeight =
        std::max(m_detailsHeading->sizeHint().height(), CommentsCheck->sizeHint().height());
    const int linesTop = paneTop + headingHeight + 2;
    for (QWidget *w : {static_cast<QWidget *>(m_detailsHeading), static_cast<QWidget *>(CommentsCheck)})
        w->setGeometry(w->x(), paneTop, w->width(), headingHeight);
    for (QWidget *w : {static_cast<QWidget *>(MacroDetailsTree), static_cast<QWidget *>(CommentsTree)})
        w->setGeometry(w->x(), linesTop, w->width(), w->geometry().bottom() + 1 - linesTop);
    place(ViewRunningButton, g.viewRunningButton);
    place(Test1button, g.runButton);
    place(exitbutton, g.okButton);
    // Captions wider than the design's boxes grow to the left (buttons) or right (check box, as far
    // as the inside of the strip's frame, then to the left).
    const int wider = ViewRunningButton->sizeHint().width() - ViewRunningButton->width();
    if (wider > 0)
        ViewRunningButton->setGeometry(ViewRunningButton->geometry().adjusted(-wider, 0, 0, 0));
    // The check box is never narrower than its caption needs, and its right edge is kept within
    // the strip's inner edge by moving its left edge when it has to.
    const int checkWidth = std::max(CommentsCheck->width(), CommentsCheck->sizeHint().width());
    const int paneRight = SelectionTab->geometry().right() - 2;
    CommentsCheck->setGeometry(std::min(CommentsCheck->x(), paneRight + 1 - checkWidth), CommentsCheck->y(),
                               checkWidth, CommentsCheck->height());
    // The body reaches to the farthest control.
    QRect used;
    // Only controls not hidden on purpose count, so a hidden comment box does not enlarge the
    // body.
    for (QWidget *w : m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            used |= w->geometry();
    const QSize view = m_scroll->maximumViewportSize();
    // The body fills at least the viewport and otherwise reaches 8 px past the farthest control;
    // only the latter case brings up scroll bars.
    m_body->resize(std::max(view.width(), used.right() + 1 + 8),
                   std::max(view.height(), used.bottom() + 1 + 8));
}

// Reads no geometry of the current window: the button's rectangle comes from a fresh layout
// applied to a 0 x 0 size, so the constructor can use the result before anything is laid out. The
// 3 px leave a gap below the taller of the layout's box and the button's own hint.
int MacroForm::macroTreeTop() const
{
    // "Expand All" and "Close All" lie over the top of the macro tree's box; the tree starts just
    // below them so that they never cover its first row.
    const QRect button = MacroFormLayout::px(MacroFormLayout().apply(0, 0).expandButton);
    return button.top() + std::max(button.height(), ExpandButton->sizeHint().height()) + 3;
}

MacroForm::NodeType MacroForm::typeOf(const QTreeWidgetItem *node) const
{
    // TypeRole is set by addNode for every node.
    return static_cast<NodeType>(node->data(0, TypeRole).toInt());
}

// A current item that is not selected does not count: after a press on empty space the tree may
// keep a current item with nothing selected.
QTreeWidgetItem *MacroForm::selectedNode() const
{
    QTreeWidgetItem *item = MacroTree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

QTreeWidgetItem *MacroForm::selectedMacro() const
{
    QTreeWidgetItem *node = selectedNode();
    return node && typeOf(node) == MacroNode ? node : nullptr;
}

// Line numbers count from 1, so that line n is m_lines[n - 1]; 0 means no line is selected.
int MacroForm::selectedLine() const
{
    QTreeWidgetItem *item = MacroDetailsTree->currentItem();
    return item && item->isSelected() ? MacroDetailsTree->indexOfTopLevelItem(item) + 1 : 0;
}

// NameRole keeps the last stored name, which MacroTree_itemChanged compares with the shown text to
// tell a rename from any other change. Every node but the root can be edited; macros get a file
// icon, folders and the root a folder icon.
QTreeWidgetItem *MacroForm::addNode(QTreeWidgetItem *parent, NodeType type, qint64 id, const QString &name)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(MacroTree);
    item->setText(0, name);
    item->setData(0, IdRole, id);
    item->setData(0, TypeRole, type);
    item->setData(0, NameRole, name);
    item->setIcon(0, style()->standardIcon(type == MacroNode ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    if (type != RootNode)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// Folders and macros are matched by both type and id, since a folder and a macro can share an id
// number; the root matches whatever id is passed. The first match in depth-first order is
// returned.
QTreeWidgetItem *MacroForm::findNode(NodeType type, qint64 id) const
{
    for (QTreeWidgetItemIterator it(MacroTree); *it; ++it) {
        if (typeOf(*it) == type && (type == RootNode || (*it)->data(0, IdRole).toLongLong() == id))
            return *it;
    }
    return nullptr;
}

// A macro yields its parent node, a folder or the root yields itself, and null yields null.
QTreeWidgetItem *MacroForm::folderOf(QTreeWidgetItem *node) const
{
    if (!node)
        return nullptr;
    return typeOf(node) == MacroNode ? node->parent() : node;
}

// The comment box is cleared under m_filling so that emptying it stores nothing, and the tree is
// emptied so that RefreshTree counts this as a first build and restores no earlier selection.
// Selecting the root then shows no lines. The lists and the plan-view picker are filled after
// that; lines read later take their plan-view paths from that picker.
void MacroForm::Form_Load()
{
    m_filling = true;
    MacroCommentsTextBox->clear();
    m_filling = false;
    m_lines.clear();
    MacroTree->clear();
    RefreshTree();
    RefreshMacroDetailsTree();
    selectNode(RootNode, 0);
    UpdateControls();
    QString error;
    if (!SelectionTab->LoadPlanViewNavTree(m_services.database(), m_services.firstPlanViewDrawing, &error))
        failed(QStringLiteral("The plan views could not be read: ") + error);
    SetPermissions();
}

void MacroForm::SetPermissions()
{
    // Without a settings function the tab strip keeps the tabs it already shows.
    if (m_services.settings)
        SelectionTab->SetPermissions(m_services.settings());
}

// Rebuilds every node from the store. Expanded nodes and the selection are remembered by (type,
// id) pairs, since the old items are deleted. The restored selection gets its mark, but the line
// view is not reloaded.
void MacroForm::RefreshTree()
{
    // The expanded folders, the selection and the scroll position survive the rebuild.
    QSet<QPair<int, qint64>> expanded;
    for (QTreeWidgetItemIterator it(MacroTree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert({typeOf(*it), (*it)->data(0, IdRole).toLongLong()});
    // On a first build nothing is reselected, so Form_Load's own selection of the root decides.
    const bool firstBuild = MacroTree->topLevelItemCount() == 0;
    std::optional<QPair<int, qint64>> selected;
    if (QTreeWidgetItem *node = selectedNode())
        selected = QPair<int, qint64>{typeOf(node), node->data(0, IdRole).toLongLong()};
    const int scroll = MacroTree->verticalScrollBar()->value();

    m_filling = true;
    // Updates are off so that the rebuild is not repainted node by node; m_filling keeps the item
    // changes of the rebuild from being taken as renames.
    MacroTree->setUpdatesEnabled(false);
    MacroTree->clear();
    QTreeWidgetItem *root = addNode(nullptr, RootNode, 0, QStringLiteral("Macros"));
    root->setFont(0, rootFont());
    MacroTreeStore store(m_services.database());
    // Folders depth first under their parents; a folder whose parent is gone gets no node.
    const QList<MacroTreeStore::Folder> folders = store.folders();
    QHash<qint64, QTreeWidgetItem *> folderNodes{{0, root}};
    // Recurses from the root's id 0; a folder with id 0 or one already placed is skipped, so a
    // parent loop never recurses without end. A folder whose parent chain never reaches 0 is never
    // placed.
    std::function<void(qint64)> addFolders = [&](qint64 parent) {
        for (const MacroTreeStore::Folder &f : folders) {
            if (f.parentId != parent || f.id == 0 || folderNodes.contains(f.id))
                continue;
            folderNodes.insert(f.id, addNode(folderNodes.value(parent), FolderNode, f.id, f.name));
            addFolders(f.id);
        }
    };
    addFolders(0);
    for (const MacroTreeStore::Macro &m : store.macros())
        addNode(folderNodes.value(m.folderId, root), MacroNode, m.id, m.name);
    root->setExpanded(true);
    for (QTreeWidgetItemIterator it(MacroTree); *it; ++it)
        if (expanded.contains({typeOf(*it), (*it)->data(0, IdRole).toLongLong()}))
            (*it)->setExpanded(true);
    if (!firstBuild && selected) {
        if (QTreeWidgetItem *node = findNode(static_cast<NodeType>(selected->first), selected->second)) {
            MacroTree->setCurrentItem(node);
            node->setBackground(0, MarkColour);
        }
    }
    MacroTree->setUpdatesEnabled(true);
    // The scroll position is set back only after the tree is complete, when the rows it refers to
    // exist again.
    MacroTree->verticalScrollBar()->setValue(scroll);
    m_filling = false;
}

// The target and id chosen here decide where MacroCommentsTextBox_Change stores what is typed
// next; the text is set under m_filling so that showing it stores nothing. With no target the box
// is hidden.
void MacroForm::showComment(CommentTarget target, qint64 id, const QString &caption, const QString &text)
{
    m_filling = true;
    m_commentTarget = target;
    m_commentId = id;
    CommentsLabel->setText(caption);
    MacroCommentsTextBox->setPlainText(shownComment(text));
    MacroCommentsTextBox->setVisible(target != CommentTarget::None);
    m_filling = false;
}

bool MacroForm::readLines(qint64 macroId, MacroLineReader::Lines *read, QString *error)
{
    // A plan-view line shows the path of its view in the picker.
    return MacroLineReader::read(
        m_services.database(), macroId,
        [this](qint64 view) -> std::optional<QString> {
            if (!SelectionTab->hasPlanView(view))
                return std::nullopt;
            return SelectionTab->planViewPath(view);
        },
        read, error);
}

// Rebuilds the line view for the selected node and picks the comment the box shows. The tab strip
// is enabled only while a macro is selected. Folders and the root enable File's New Folder and New
// Macro, and a macro disables them; a folder shows its description when the store has one, the
// root none.
void MacroForm::RefreshMacroDetailsTree()
{
    m_filling = true;
    m_lines.clear();
    MacroDetailsTree->clear();
    CommentsTree->clear();
    m_filling = false;
    QTreeWidgetItem *node = selectedNode();
    SelectionTab->setEnabled(node && typeOf(node) == MacroNode);
    if (!node) {
        // Nothing selected (also after the selected macro was deleted): no comment to show.
        showComment(CommentTarget::None, 0, QString(), QString());
        return;
    }
    MacroTreeStore store(m_services.database());
    const qint64 id = node->data(0, IdRole).toLongLong();
    if (typeOf(node) != MacroNode) {
        FileNewFolderMenuItem->setEnabled(true);
        FileNewMacroMenuItem->setEnabled(true);
        const std::optional<QString> description =
            typeOf(node) == FolderNode ? store.folderDescription(id) : std::nullopt;
        if (description)
            showComment(CommentTarget::Folder, id, QStringLiteral("Folder Comments:"), *description);
        else
            showComment(CommentTarget::None, 0, QString(), QString());
        return;
    }
    FileNewFolderMenuItem->setEnabled(false);
    FileNewMacroMenuItem->setEnabled(false);
    MacroLineReader::Lines read;
    QString error;
    const bool ok = readLines(id, &read, &error);
    // A failed read is reported, but the lines already read are still shown.
    if (!ok)
        failed(QStringLiteral("The lines of \"%1\" could not be read: %2").arg(node->text(0), error));
    m_filling = true;
    m_lines = read.lines;
    for (const WorkingLine &line : std::as_const(m_lines)) {
        auto *item = new QTreeWidgetItem(MacroDetailsTree);
        item->setText(0, line.display);
        item->setData(0, IdRole, line.macroDetailsId);
        // One comment row per line, so that row i of both trees and m_lines[i] are the same line.
        new QTreeWidgetItem(CommentsTree, QStringList{brief(line.comment)});
    }
    // With no line selected, new entries are appended at the end until the operator picks a line.
    MacroDetailsTree->setCurrentItem(nullptr);
    MacroDetailsTree->clearSelection();
    if (read.lastDelay) {
        // The delay boxes take the macro's last delay, so the next delay entered starts from it.
        const MacroLineReader::DelaySplit split = MacroLineReader::splitDelay(*read.lastDelay);
        DelayHoursTextBox->setText(QString::number(split.hours));
        DelayMinutesTextBox->setText(QString::number(split.minutes));
        delaytextbox->setText(QString::number(split.seconds, 'f', 1));
    }
    // The picker moves to the last plan view the macro uses.
    if (read.lastPlanView)
        SelectionTab->selectPlanView(*read.lastPlanView);
    m_filling = false;
    // The comment is shown after m_filling is lowered; showComment raises it again itself.
    if (const std::optional<QString> description = store.macroDescription(id))
        showComment(CommentTarget::Macro, id, QStringLiteral("Macro Comments:"), *description);
    else
        showComment(CommentTarget::None, 0, QString(), QString());
}

void MacroForm::UpdateControls()
{
    SelectionTab->UpdateControls();
    // Listeners of macroListChanged are told after every change to the set or names of macros.
    emit macroListChanged();
}

bool MacroForm::selectNode(NodeType type, qint64 id)
{
    // Acts as a press on the node, so it is marked and its lines and comment are loaded. Returns
    // false when the tree has no such node.
    QTreeWidgetItem *node = findNode(type, id);
    if (!node)
        return false;
    MacroTree->setCurrentItem(node);
    MacroTree->scrollToItem(node);
    MacroTree_pressed(node);
    return true;
}

bool MacroForm::selectLine(int n)
{
    // n counts from 1; a number outside the lines returns false.
    QTreeWidgetItem *item = MacroDetailsTree->topLevelItem(n - 1);
    if (!item)
        return false;
    MacroDetailsTree->setCurrentItem(item);
    MacroDetailsTree_pressed(item);
    return true;
}

void MacroForm::MacroTree_pressed(QTreeWidgetItem *item)
{
    // Every node's mark is cleared first, so only one node is marked.
    for (QTreeWidgetItemIterator it(MacroTree); *it; ++it)
        (*it)->setBackground(0, QBrush());
    if (!item)
        return;
    item->setBackground(0, MarkColour);
    MacroCommentsTextBox->show();
    // Any press that selects a node shows that node's lines, so that what the line view holds is
    // always the selected macro's and a save never writes one macro's lines into another.
    RefreshMacroDetailsTree();
}

void MacroForm::MacroTree_contextMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = MacroTree->itemAt(pos);
    if (!item)
        return;
    (typeOf(item) == MacroNode ? RightMouseOnMacroMenuItem : RightMouseOnFolderMenuItem)
        ->popup(MacroTree->viewport()->mapToGlobal(pos));
}

bool MacroForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MacroTree->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press beside every node leaves nothing selected.
        auto *press = static_cast<QMouseEvent *>(event);
        // Clears every mark, the selection and the current item, then reloads, which empties the
        // line view and hides the comment box.
        if (!MacroTree->itemAt(press->position().toPoint())) {
            for (QTreeWidgetItemIterator it(MacroTree); *it; ++it)
                (*it)->setBackground(0, QBrush());
            MacroTree->clearSelection();
            MacroTree->setCurrentItem(nullptr);
            RefreshMacroDetailsTree();
            CommentsLabel->clear();
            MacroCommentsTextBox->hide();
            m_commentTarget = CommentTarget::None;
        }
    }
    // Leaving the box shows the lines again (not while the window closes).
    if (watched == MacroCommentsTextBox && event->type() == QEvent::FocusOut && isVisible())
        RefreshMacroDetailsTree();
    // The event is passed on in every case, so the tree and the box still handle it.
    return QWidget::eventFilter(watched, event);
}

void MacroForm::RenameSelected()
{
    QTreeWidgetItem *node = selectedNode();
    // The root is never renamed.
    if (node && typeOf(node) != RootNode)
        MacroTree->editItem(node);
}

void MacroForm::MacroTree_itemChanged(QTreeWidgetItem *item)
{
    // Changes made under m_filling and any change to the root are ignored.
    if (m_filling || typeOf(item) == RootNode)
        return;
    const QString old = item->data(0, NameRole).toString();
    const QString text = item->text(0);
    if (text == old)
        return; // a colour or other change, not a new name
    // Puts the stored name back under m_filling, so the reset is not handled as another rename.
    auto restore = [&] {
        m_filling = true;
        item->setText(0, old);
        m_filling = false;
    };
    // An emptied name simply returns to the stored one, without a message.
    if (text.isEmpty()) {
        restore();
        return;
    }
    if (!VantorelModule::IsValidName(text)) {
        restore();
        MessageBox::show(
            QMessageBox::Warning,
            QStringLiteral("Sorry, you can only use Letters and Numbers for names in the tree... names "
                           "can not begin with a numeric..."),
            QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    // The colour change also emits itemChanged; m_filling keeps it from being handled.
    m_filling = true;
    item->setBackground(0, RenameColour);
    m_filling = false;
    MacroTreeStore store(m_services.database());
    const bool folder = typeOf(item) == FolderNode;
    const qint64 id = item->data(0, IdRole).toLongLong();
    const MacroTreeStore::Outcome outcome =
        folder ? store.renameFolder(id, text) : store.renameMacro(id, text);
    // A duplicate name is put back and the mark cleared before the message, so the tree shows the
    // stored name again.
    if (outcome == MacroTreeStore::Outcome::Duplicate) {
        restore();
        m_filling = true;
        item->setBackground(0, QBrush());
        m_filling = false;
        MessageBox::information(
            folder ? QStringLiteral(
                         "That Folder name already exists. You need to call this Folder something else.")
                   : QStringLiteral(
                         "That Macro name already exists. You need to call this Macro something else."),
            this);
        return;
    }
    if (outcome != MacroTreeStore::Outcome::Done) {
        restore();
        failed(QStringLiteral("\"%1\" could not be renamed: %2").arg(old, store.lastError()));
    } else {
        m_filling = true;
        // The new name becomes the one later changes are compared with; only macros emit
        // macroRenamed, with the old and the new name.
        item->setData(0, NameRole, text);
        item->setBackground(0, MarkColour);
        m_filling = false;
        if (!folder)
            emit macroRenamed(old, text);
    }
    // The tab strip's lists are refilled after every attempt, whatever its outcome.
    UpdateControls();
}

void MacroForm::NewFolder()
{
    // The folder goes inside the selected folder or the root, or beside a selected macro; with
    // nothing selected no folder is made.
    QTreeWidgetItem *parent = folderOf(selectedNode());
    if (!parent)
        return;
    MacroTreeStore store(m_services.database());
    const auto folder = store.newFolder(parent->data(0, IdRole).toLongLong());
    if (!folder) {
        failed(QStringLiteral("A new folder could not be stored: ") + store.lastError());
        return;
    }
    RefreshTree();
    selectNode(FolderNode, folder->id);
    // The new folder is selected and, when the timer fires, opened for renaming.
    EditThisNodeTimer->start();
}

void MacroForm::NewMacro()
{
    QTreeWidgetItem *folder = folderOf(selectedNode());
    MacroTreeStore store(m_services.database());
    // With nothing selected, the macro is created with folder id 0, the root's id.
    const auto macro = store.newMacro(folder ? folder->data(0, IdRole).toLongLong() : 0);
    if (!macro) {
        failed(QStringLiteral("A new macro could not be stored: ") + store.lastError());
        return;
    }
    RefreshTree();
    selectNode(MacroNode, macro->id);
    UpdateControls();
    EditThisNodeTimer->start();
}

void MacroForm::DeleteFolder()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node || typeOf(node) != FolderNode)
        return;
    MacroTreeStore store(m_services.database());
    const MacroTreeStore::Outcome outcome = store.deleteFolder(node->data(0, IdRole).toLongLong());
    // A folder that still holds folders or macros is refused by the store and stays.
    if (outcome == MacroTreeStore::Outcome::NotEmpty) {
        MessageBox::information(
            QStringLiteral("This folder is not empty and can not be deleted.\r\nYou should "
                           "delete, or move its contents elsewhere before trying to delete it"),
            this);
    } else if (outcome != MacroTreeStore::Outcome::Done) {
        failed(QStringLiteral("The folder could not be deleted: ") + store.lastError());
    } else {
        // Only the deleted node is removed; the tree is not rebuilt.
        delete node;
        RefreshMacroDetailsTree();
    }
    UpdateControls();
}

void MacroForm::DeleteMacro()
{
    QTreeWidgetItem *node = selectedMacro();
    if (!node)
        return;
    MacroTreeStore store(m_services.database());
    if (store.deleteMacro(node->data(0, IdRole).toLongLong()) != MacroTreeStore::Outcome::Done) {
        failed(QStringLiteral("\"%1\" could not be deleted: %2").arg(node->text(0), store.lastError()));
    } else {
        // The current item is cleared, so the reload that follows shows no lines and no comment.
        delete node;
        MacroTree->setCurrentItem(nullptr);
        RefreshMacroDetailsTree();
    }
    UpdateControls();
}

void MacroForm::dropNode(QTreeWidgetItem *moved, QTreeWidgetItem *target)
{
    // Drops on nothing, on the node itself or on its own sub-tree are ignored.
    if (!moved || !target || moved == target)
        return;
    for (QTreeWidgetItem *up = target->parent(); up; up = up->parent())
        if (up == moved)
            return; // never into its own sub-tree
    if (typeOf(moved) == RootNode)
        return;
    MacroTreeStore store(m_services.database());
    const qint64 movedId = moved->data(0, IdRole).toLongLong();
    const qint64 targetId = target->data(0, IdRole).toLongLong();
    MacroTreeStore::Outcome outcome = MacroTreeStore::Outcome::Done;
    // On a folder or the root, the moved node goes inside it; a macro dropped on a macro goes
    // before it in that macro's folder.
    if (typeOf(target) != MacroNode)
        outcome = typeOf(moved) == FolderNode ? store.moveFolder(movedId, targetId)
                                              : store.moveMacroToFolder(movedId, targetId);
    else if (typeOf(moved) == MacroNode)
        outcome = store.moveMacroBefore(movedId, targetId);
    else
        return; // a folder dropped on a macro stays
    // Only a failed move is reported; any other outcome passes without a message.
    if (outcome == MacroTreeStore::Outcome::Failed)
        failed(QStringLiteral("\"%1\" could not be moved: %2").arg(moved->text(0), store.lastError()));
    // The tree is rebuilt from the store after every drop that reaches the store, so it shows
    // where the node is now stored.
    RefreshTree();
}

void MacroForm::clearLineMarks()
{
    for (int i = 0; i < MacroDetailsTree->topLevelItemCount(); ++i)
        MacroDetailsTree->topLevelItem(i)->setBackground(0, QBrush());
    for (int i = 0; i < CommentsTree->topLevelItemCount(); ++i)
        CommentsTree->topLevelItem(i)->setBackground(0, QBrush());
}

// Marks the pressed line and its comment row, with every other mark cleared, and points the
// comment box at that line's stored comment.
void MacroForm::MacroDetailsTree_pressed(QTreeWidgetItem *item)
{
    clearLineMarks();
    if (!item)
        return;
    const int n = MacroDetailsTree->indexOfTopLevelItem(item) + 1;
    item->setBackground(0, MarkColour);
    if (QTreeWidgetItem *comment = CommentsTree->topLevelItem(n - 1))
        comment->setBackground(0, MarkColour);
    // A right-button press only marks the line, for the menu; the comment box keeps what it
    // showed.
    if (QGuiApplication::mouseButtons() & Qt::RightButton)
        return; // the pop-up menu; the comment box stays as it is
    // Relies on the line view's rows matching m_lines one for one.
    const WorkingLine &line = m_lines.at(n - 1);
    showComment(CommentTarget::Line, line.macroDetailsId, QStringLiteral("Code Comments for Line %1").arg(n),
                line.comment);
}

void MacroForm::MacroDetailsTree_contextMenu(const QPoint &pos)
{
    // A copied line can also be pasted at the end of a macro, below its last line.
    QTreeWidgetItem *node = selectedNode();
    // Without a row under the pointer the menu opens only when a macro is selected and a line has
    // been copied.
    if (MacroDetailsTree->itemAt(pos) || (node && typeOf(node) == MacroNode && m_copiedLine))
        RightMouseOnMacroDetailsMenuItem->popup(MacroDetailsTree->viewport()->mapToGlobal(pos));
}

void MacroForm::CopyMacro()
{
    QTreeWidgetItem *node = selectedMacro();
    if (!node)
        return;
    // Only the name and id are kept; the lines are read when the paste happens, so later edits to
    // the copied macro are included.
    CopiedMacroName = node->text(0);
    m_copiedMacroId = node->data(0, IdRole).toLongLong();
    PasteMacroMenuItem->setEnabled(true);
    PasteMacrointoFolderMenuItem->setEnabled(true);
}

// Reads the copied macro's lines, creates a new macro in the folder of the selection, names it,
// and saves the lines under that name. The new macro is then selected and its name opened for
// editing.
void MacroForm::PasteMacro()
{
    if (!m_copiedMacroId)
        return;
    // The copied macro's lines as they are stored now; a macro deleted since gives none.
    MacroLineReader::Lines read;
    QString error;
    if (!readLines(m_copiedMacroId, &read, &error)) {
        failed(QStringLiteral("The lines of \"%1\" could not be read: %2").arg(CopiedMacroName, error));
        return;
    }
    QTreeWidgetItem *folder = folderOf(selectedNode());
    MacroTreeStore store(m_services.database());
    const auto macro = store.newMacro(folder ? folder->data(0, IdRole).toLongLong() : 0);
    if (!macro) {
        failed(QStringLiteral("A new macro could not be stored: ") + store.lastError());
        return;
    }
    // A name the name check accepts, so that it can be typed again: "Lobby copy", "Lobby copy 2".
    QString base = VantorelModule::CleanName(CopiedMacroName);
    if (!VantorelModule::IsValidName(base + QStringLiteral(" copy")))
        base = QStringLiteral("Macro");
    QString name = base + QStringLiteral(" copy");
    MacroTreeStore::Outcome outcome = MacroTreeStore::Outcome::Duplicate;
    // Tries names until the store finds no duplicate: "Lobby copy", then "Lobby copy 2", "Lobby
    // copy 3" and so on. Any outcome other than Duplicate ends the loop.
    for (int counter = 2;
         (outcome = store.renameMacro(macro->id, name)) == MacroTreeStore::Outcome::Duplicate; ++counter)
        name = base + QStringLiteral(" copy %1").arg(counter);
    // If renaming failed, the lines are saved under the name the store gave the new macro.
    if (outcome != MacroTreeStore::Outcome::Done)
        name = macro->name;
    const MacroSaver::Result saved = MacroSaver::SaveMacro(m_services.database(), name, read.lines);
    RefreshTree();
    selectNode(MacroNode, macro->id);
    UpdateControls();
    PasteMacroMenuItem->setEnabled(false);
    // The save is reported before any naming failure; each case shows one message at most.
    if (!saved.ok)
        failed(QStringLiteral("The lines of \"%1\" could not be copied to \"%2\": %3")
                   .arg(CopiedMacroName, name, saved.message));
    else if (outcome != MacroTreeStore::Outcome::Done)
        failed(QStringLiteral("The copy could not be named: ") + store.lastError());
    EditThisNodeTimer->start();
}

void MacroForm::CopyLine()
{
    const int n = selectedLine();
    if (n == 0)
        return;
    // The whole line is copied, its comment included.
    m_copiedLine = m_lines.at(n - 1);
    PasteLineMenuItem->setEnabled(true);
}

void MacroForm::PasteLine()
{
    // The pasted command goes in as a new line, with the copied comment, before the selected line
    // or at the end.
    if (m_copiedLine)
        enterLines({m_copiedLine->command}, m_copiedLine->comment);
}

// Stores typed text at once under the target and id that showComment last set; nothing is stored
// while m_filling is raised or when there is no target.
void MacroForm::MacroCommentsTextBox_Change()
{
    if (m_filling)
        return;
    // The operator typed: store the text for the item the box was showing, by its key.
    MacroTreeStore store(m_services.database());
    const QString text = MacroCommentsTextBox->toPlainText();
    bool ok = true;
    switch (m_commentTarget) {
    case CommentTarget::None:
        return;
    case CommentTarget::Folder:
        ok = store.setFolderDescription(m_commentId, text);
        break;
    case CommentTarget::Macro:
        ok = store.setMacroDescription(m_commentId, text);
        break;
    case CommentTarget::Line:
        ok = store.setLineDescription(m_commentId, text);
        // Every entry in m_lines with this id gets the new text, and its row in the comment column
        // gets the shortened form.
        for (int i = 0; ok && i < m_lines.size(); ++i) {
            if (m_lines[i].macroDetailsId == m_commentId) {
                m_lines[i].comment = text;
                if (QTreeWidgetItem *c = CommentsTree->topLevelItem(i))
                    c->setText(0, brief(text));
            }
        }
        break;
    }
    if (!ok)
        failed(QStringLiteral("The comment could not be stored: ") + store.lastError());
}

// Writes all of m_lines under the selected macro's displayed name. Returns false without a
// selected macro or when the save fails; a failure is also reported.
bool MacroForm::SaveMacro()
{
    QTreeWidgetItem *node = selectedMacro();
    if (!node)
        return false;
    const MacroSaver::Result result = MacroSaver::SaveMacro(m_services.database(), node->text(0), m_lines);
    if (!result.ok) {
        failed(result.message);
        return false;
    }
    return true;
}

void MacroForm::enterLines(const QStringList &commands, const QString &comment)
{
    const int selected = selectedLine();
    int at = selected > 0 ? selected - 1 : m_lines.size();
    for (const QString &command : commands)
        m_lines.insert(at++, WorkingLine{QString(), command, comment, 0});
    SaveMacro();
    // The reload reads the lines back from the store, so after a failed save the view shows what
    // is stored, not the unsaved list.
    RefreshMacroDetailsTree();
}

void MacroForm::enterdelaybutton_Click()
{
    QTreeWidgetItem *node = selectedMacro();
    if (!node)
        return;
    // Each box must begin with a number; the first box that does not is named, given the focus and
    // selected, and nothing is entered.
    for (auto [box, name] : {std::pair{DelayHoursTextBox, "Insert a delay of: H"},
                             {DelayMinutesTextBox, "Insert a delay of: M"},
                             {delaytextbox, "Insert a delay of: S"}}) {
        if (!NumberText::hasLeadingNumber(box->text())) {
            MessageBox::information(MacroEntryTabs::NotANumber.arg(QString::fromLatin1(name), box->text()),
                                    this);
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // For example, 1 H, 30 M and 15 S give 3600 + 1800 + 15 = 5415 seconds.
    const double total = NumberText::leadingNumber(DelayHoursTextBox->text()) * 3600 +
                         NumberText::leadingNumber(DelayMinutesTextBox->text()) * 60 +
                         NumberText::leadingNumber(delaytextbox->text());
    // 356400 seconds is 99 hours.
    if (total > 356400) {
        MessageBox::information(QStringLiteral("You can not enter a total delay time longer than 99 hours\r\n"
                                               "Please break your required delay into smaller multiples"),
                                this);
        return;
    }
    if (total < 0) {
        MessageBox::information(QStringLiteral("A delay can not be negative"), this);
        return;
    }
    // The boxes are rewritten with the total as splitDelay divides it, so 0 H 90 M 0 S comes back
    // in whole hours and minutes.
    const MacroLineReader::DelaySplit split = MacroLineReader::splitDelay(total);
    DelayHoursTextBox->setText(QString::number(split.hours));
    DelayMinutesTextBox->setText(QString::number(split.minutes));
    delaytextbox->setText(QString::number(split.seconds, 'f', 1));
    const int selected = selectedLine();
    // The number the new delay line will have: the selected line's number, or one past the last
    // line.
    const int newLine = selected > 0 ? selected : m_lines.size() + 1;
    enterLines({TaggedCommand::delayLine(total)}, QString());
    if (newLine > 1)
        if (QTreeWidgetItem *above = MacroDetailsTree->topLevelItem(newLine - 2))
            MacroDetailsTree->scrollToItem(above);
}

void MacroForm::DeleteMacroDetailMenuItem_Click()
{
    // Without a selected line nothing is deleted; otherwise the remaining lines are saved and
    // reloaded.
    const int n = selectedLine();
    if (n == 0)
        return;
    m_lines.removeAt(n - 1);
    SaveMacro();
    RefreshMacroDetailsTree();
}

void MacroForm::moveLine(int from, int to)
{
    if (from < 1 || to < 1 || from > m_lines.size() || to > m_lines.size() || from == to)
        return;
    m_lines.move(from - 1, to - 1);
    SaveMacro();
    RefreshMacroDetailsTree();
}

// Marks line n only while the macro of that name is the one selected; other macros' progress is
// ignored.
void MacroForm::markRunningLine(const QString &macroName, int n)
{
    QTreeWidgetItem *node = selectedNode();
    if (!node || typeOf(node) != MacroNode || node->text(0) != macroName)
        return;
    QTreeWidgetItem *line = MacroDetailsTree->topLevelItem(n - 1);
    if (!line)
        return;
    line->setBackground(0, MarkColour);
    MacroDetailsTree->setCurrentItem(line);
    if (QTreeWidgetItem *before = n > 1 ? MacroDetailsTree->topLevelItem(n - 2) : nullptr)
        before->setBackground(0, QBrush());
}

// Hands the message to the error callback, when there is one, and always shows it in a warning box
// over this window.
void MacroForm::failed(const QString &message)
{
    if (m_services.reportError)
        m_services.reportError(message);
    MessageBox::show(QMessageBox::Warning, message, QMessageBox::Ok, QMessageBox::NoButton, this);
}
