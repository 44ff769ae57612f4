#pragma once

#include "macroformlayout.h"
#include "macrolinereader.h"
#include "macrotreestore.h"
#include "workingline.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class ClientSettings;
class InternalMoveTreeWidget;
class MacroEntryTabs;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "Macros", the window in which macros are built: the tree of folders and macros, the comment
// box, the numbered lines of the selected macro with a column of their comments, the entry tabs
// and the delay entry. Every change is stored when it is made: each line entered, moved or
// deleted saves the whole macro in one transaction and the lines are read back from the
// database; so closing the window saves nothing further.
class MacroForm : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QSqlDatabase()> database;
        std::function<void(const QString &)> runMacro;
        std::function<void()> showMacrosRunning;
        std::function<const ClientSettings &()> settings;
        // A failure the operator was told of, for the monitor.
        std::function<void(const QString &)> reportError;
        // The drawing of the first plan view, made when there is none.
        QString firstPlanViewDrawing;
    };

    enum NodeType
    {
        RootNode,
        FolderNode,
        MacroNode
    };
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int TypeRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;

    MacroForm(Services services, QWidget *owner);
    ~MacroForm() override;

    // The opening steps: tree, lines, choice lists, plan-view picker, permissions.
    void Form_Load();
    void RefreshTree();
    void RefreshMacroDetailsTree();
    void UpdateControls();
    // Stores the working copy under the selected macro; false (after a message) when nothing
    // was stored.
    bool SaveMacro();
    void SetPermissions();

    // The running macro of that name has reached line n: marked when it is the one shown.
    void markRunningLine(const QString &macroName, int n);

    // Tree commands, as the menus run them.
    void NewFolder();
    void NewMacro();
    void DeleteFolder();
    void DeleteMacro();
    void RenameSelected();
    // Copy keeps the selected macro; Paste makes a copy of it, with its lines, in the selected
    // folder (or the folder of the selected macro) under a name of its own ("Lobby copy",
    // "Lobby copy 2", ...).
    void CopyMacro();
    void PasteMacro();
    // Copy keeps the selected line; Paste puts it at the selected line of the macro shown (or at
    // its end), also in another macro.
    void CopyLine();
    void PasteLine();
    // Selects the node of a folder or macro (as a left click does); false when there is none.
    bool selectNode(NodeType type, qint64 id);
    // Selects line n (1-based) as a left click on it does.
    bool selectLine(int n);
    // The selected node, or null.
    QTreeWidgetItem *selectedNode() const;
    // The selected node when it is a macro, else null.
    QTreeWidgetItem *selectedMacro() const;
    int selectedLine() const; // 1-based; 0 for none

    // Puts new lines at the selected line (or at the end), saves and reloads.
    void enterLines(const QStringList &commands, const QString &comment);
    void enterdelaybutton_Click();
    void DeleteMacroDetailMenuItem_Click();
    // Moves line from (1-based) to the place of line to, as a drop does.
    void moveLine(int from, int to);
    // A drop of node moved on node target in the macro tree.
    void dropNode(QTreeWidgetItem *moved, QTreeWidgetItem *target);

    const QList<WorkingLine> &lines() const { return m_lines; }

    InternalMoveTreeWidget *MacroTree;
    InternalMoveTreeWidget *MacroDetailsTree;
    QTreeWidget *CommentsTree;
    QPlainTextEdit *MacroCommentsTextBox;
    QLabel *CommentsLabel;
    QCheckBox *CommentsCheck;
    MacroEntryTabs *SelectionTab;
    QGroupBox *DelayFrame;
    QLineEdit *DelayHoursTextBox, *DelayMinutesTextBox, *delaytextbox;
    QPushButton *enterdelaybutton, *ExpandButton, *UnExpandAllButton, *ViewRunningButton, *Test1button,
        *exitbutton;
    QAction *FileNewFolderMenuItem, *FileNewMacroMenuItem, *FindMenuItem;
    QAction *CopyMacroMenuItem, *PasteMacroMenuItem, *PasteMacrointoFolderMenuItem, *PasteLineMenuItem;
    QString CopiedMacroName;

signals:
    // Macros were added, renamed or deleted: other windows refill their macro lists.
    void macroListChanged();
    // A macro was renamed: what holds macro names in memory reloads them.
    void macroRenamed(const QString &oldName, const QString &newName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class CommentTarget
    {
        None,
        Folder,
        Macro,
        Line
    };

    void buildMenus();
    void layoutControls();
    int macroTreeTop() const; // in the body, pixels
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, NodeType type, qint64 id, const QString &name);
    QTreeWidgetItem *findNode(NodeType type, qint64 id) const;
    QTreeWidgetItem *folderOf(QTreeWidgetItem *node) const;
    NodeType typeOf(const QTreeWidgetItem *node) const;
    void MacroTree_pressed(QTreeWidgetItem *item);
    void MacroTree_contextMenu(const QPoint &pos);
    void MacroTree_itemChanged(QTreeWidgetItem *item);
    void MacroDetailsTree_pressed(QTreeWidgetItem *item);
    void MacroDetailsTree_contextMenu(const QPoint &pos);
    void MacroCommentsTextBox_Change();
    void showComment(CommentTarget target, qint64 id, const QString &caption, const QString &text);
    void clearLineMarks();
    bool readLines(qint64 macroId, MacroLineReader::Lines *read, QString *error);
    void failed(const QString &message);

    Services m_services;
    MacroFormLayout m_layout;
    QMenuBar *m_menuBar;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QLabel *m_detailsHeading;
    QMenu *RightMouseOnFolderMenuItem, *RightMouseOnMacroMenuItem, *RightMouseOnMacroDetailsMenuItem;
    QTimer *EditThisNodeTimer;
    QList<WorkingLine> m_lines;
    CommentTarget m_commentTarget = CommentTarget::None;
    qint64 m_commentId = 0; // folder, macro or MacroDetails_ID the comment box writes to
    bool m_filling = false; // the editor itself is changing what is shown
    qint64 m_copiedMacroId = 0;
    std::optional<WorkingLine> m_copiedLine;
};
