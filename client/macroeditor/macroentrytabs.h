#pragma once

#include "taggedcommand.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTabWidget>
#include <functional>

class ClientSettings;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The macro editor's entry tab strip: one tab per kind of line, each with its choice lists and
// its Enter button. Enter turns the choices into tagged commands and hands them to the editor,
// which puts them into the open macro and saves it. Limits of typed levels and fades are applied
// when the focus leaves a box and again on Enter; Enter refuses a box that holds no number.
class MacroEntryTabs : public QTabWidget
{
    Q_OBJECT
public:
    enum Tab
    {
        CorvessaTab,
        CorvessaChannelsTab,
        CustomCodesTab,
        EmailTab,
        RunMacroTab,
        CancelMacroTab,
        RollCallTab,
        PrismelTab,
        EnableDisableTab,
        MediaTab,
        PlanViewNavTab,
    };

    // A typed box that holds no number, named by its caption.
    static inline const QString NotANumber = QStringLiteral("\"%2\" in the box \"%1\" is not a number");

    explicit MacroEntryTabs(QWidget *parent = nullptr);

    // Where the lists are read from; asked anew each time, so no connection is held.
    void setDatabase(std::function<QSqlDatabase()> database) { m_db = std::move(database); }
    // Refills every choice list from the database (the editor's UpdateControls).
    void UpdateControls();
    // Fills the plan-view picker; drawing is the drawing of a first view created for an empty
    // table. Returns false with *error set when the views cannot be read.
    bool LoadPlanViewNavTree(const QSqlDatabase &db, const QString &drawing, QString *error);
    // The picker's full path of a view; empty when it does not show that view.
    QString planViewPath(qint64 treeViewId) const;
    bool hasPlanView(qint64 treeViewId) const;
    void selectPlanView(qint64 treeViewId);

    // The macro-component switches: each governed tab shown only while its switch is on.
    void SetPermissions(const ClientSettings &settings);

    // The limits of the typed boxes, as leaving each box applies them. The preset fade returns
    // false (after its message) when it had to be cut to 1000.
    bool fadetimetextbox_Validate();
    void SetToLevelTextBox_LostFocus();
    void ChannelFadeTextBox_LostFocus();

    // Controls, by their names, for the editor and the tests.
    QComboBox *AreaCombo, *PresetCombo, *AreaChannelCombo, *ChannelCombo, *CustomCombo, *emailcombo,
        *submacrocombo, *cancelmacrocombo, *RollCallNameCombo, *LightBoxCombo, *EnableMacroCombo,
        *DisableMacroCombo;
    QComboBox *ChCombo[3];
    QLabel *ChannelNumLabel[3], *ChannelDescLabel[3];
    QLabel *RecipientLabel, *SubjectLabel, *MessageLabel;
    QLineEdit *fadetimetextbox, *SetToLevelTextBox, *ChannelFadeTextBox, *WAVfiletextbox;
    QTreeWidget *TreeView;
    QPushButton *Entercorvessabutton, *EnterCorvessaChannelButton, *EnterCustomButton, *EmailEnterbutton,
        *entersubmacrobutton, *entercancelmacrobutton, *enterRollCallbutton, *enterPrismelButton,
        *enterEnableDisableMacroButton, *EnterWAVFilebutton, *browsebutton, *EnterPlanViewNavbutton;

signals:
    // New lines for the open macro, in order, each with its comment; an empty list still asks
    // for the save and reload (the e-mail tab without a choice, the light-box tab without levels).
    void linesEntered(const QStringList &commands);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *page(Tab tab, const QString &caption);
    void AreaCombo_Click();
    void AreaChannelCombo_Click();
    void LightBoxCombo_Click();
    void emailcombo_Click();
    void browsebutton_Click();
    void Entercorvessabutton_Click();
    void EnterCorvessaChannelButton_Click();
    void enterPrismelButton_Click();
    void EmailEnterbutton_Click();
    void enterEnableDisableMacroButton_Click();
    void EnterPlanViewNavbutton_Click();
    void enterChosen(QComboBox *combo, TaggedCommand::Kind kind);
    // True (after NotANumber) when the box holds no number; the box then has the focus.
    bool refuseNonNumber(QLineEdit *box, const QString &boxName);

    std::function<QSqlDatabase()> m_db;
    QWidget *m_pages[11];
};
