#pragma once

#include "schedulegroups.h"
#include "schedulerenamegroupform.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Schedule Groups": the named groups of dates (left) and the dates of the selected group (right).
// Every change goes to the database at once; closing ("Ok") keeps nothing back.
class ScheduleGroupsForm : public QWidget
{
    Q_OBJECT
public:
    // `db`: the configuration database, open while the window lives.
    explicit ScheduleGroupsForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Selects the group at that position of the list (0 = first) and shows its dates; a position
    // outside the list selects nothing.
    void SelectGroup(int index);

    // Refills the group list in group order; no group is selected afterwards.
    void RefreshScheduleGroupList();
    // Refills the date list with the selected group's dates, earliest first.
    void RefreshDatesinGroupList();
    // The date-side controls are usable only while a group is selected.
    void EnableDisableDatesinGroupList();

    void AddNewScheduleGroup_Click();
    void RenameGroupButton_Click();
    void DeleteGroupbutton_Click();
    void AddDateButton_Click();
    void RemoveDateButton_Click();

    // The controls, for the schedule editor and the tests.
    QLineEdit *GroupNameTextBox;
    QPushButton *AddNewScheduleGroup;
    QListWidget *ScheduleGroupList;
    QPushButton *RenameGroupButton;
    QPushButton *DeleteGroupbutton;
    QLabel *DatesinthisGroupLabel;
    QDateEdit *DatePicker;
    QPushButton *AddDateButton;
    QListWidget *DatesinGroupList;
    QPushButton *RemoveDateButton;
    QPushButton *SaveButton;
    QTimer EnableDisableDatesinGroupListTimer;

    // The rename dialog while it is open.
    ScheduleRenameGroupForm *renameDialog() const { return m_renameDialog; }

private:
    // The identifier of the selected group, 0 when none.
    int selectedGroup() const;
    // The message for a write that was refused: the duplicate's own text, or `failure` with the
    // database's reason.
    void tell(ScheduleGroups::Write result, const QString &duplicate, const QString &failure);
    // A write the database refused for another reason than a duplicate.
    void tellFailure(const QString &what);

    ScheduleGroups m_groups;
    QPointer<ScheduleRenameGroupForm> m_renameDialog;
};
