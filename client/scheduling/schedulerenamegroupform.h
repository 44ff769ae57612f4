#pragma once

#include "schedulegroups.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Rename Group": gives the group named in ScheduleGroup_IDLabel a new name.
class ScheduleRenameGroupForm : public QDialog
{
    Q_OBJECT
public:
    explicit ScheduleRenameGroupForm(const QSqlDatabase &db, QWidget *parent = nullptr);

    // Looks the group of ScheduleGroup_IDLabel up and shows its current name.
    void Getdetails();
    // Cleans the new name and stores it; closes the dialog when it was stored.
    void OkButton_Click();

    QLabel *OldGroupNameLabel;
    QLineEdit *NewGroupNameTextBox;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    QLabel *ScheduleGroup_IDLabel; // hidden: the group's identifier

signals:
    // The group has its new name.
    void renamed();

private:
    ScheduleGroups m_groups;
};
