/*
 * A dialog that shows a schedule group's current name and stores a new one. The caller puts the
 * group's identifier into the hidden ScheduleGroup_IDLabel and then calls Getdetails, which looks
 * up the name through ScheduleGroups and shows it in bold. OkButton_Click cleans the typed name,
 * checks that the group still has a name, and asks ScheduleGroups to rename it. Only a Done result
 * emits renamed and closes the dialog. A duplicate name or a failed write leaves the dialog open
 * with a message, so the operator can try again.
 */
#include "schedulerenamegroupform.h"

#include "messagebox.h"
#include "vantorelmodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ScheduleRenameGroupForm::ScheduleRenameGroupForm(const QSqlDatabase &db, QWidget *parent)
    : QDialog(parent), OldGroupNameLabel(new QLabel(this)), NewGroupNameTextBox(new QLineEdit(this)),
      OkButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)), ScheduleGroup_IDLabel(new QLabel(this)),
      m_groups(db)
{
    setObjectName(QStringLiteral("ScheduleRenameGroupForm"));
    setWindowTitle(QStringLiteral("Rename Group"));
    OldGroupNameLabel->setObjectName(QStringLiteral("OldGroupNameLabel"));
    NewGroupNameTextBox->setObjectName(QStringLiteral("NewGroupNameTextBox"));
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ScheduleGroup_IDLabel->setObjectName(QStringLiteral("ScheduleGroup_IDLabel"));
    // The label only carries the identifier from the caller to Getdetails and OkButton_Click; it
    // is never shown.
    ScheduleGroup_IDLabel->hide();

    QFont bold = OldGroupNameLabel->font();
    bold.setBold(true);
    OldGroupNameLabel->setFont(bold);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rename Group from"), this), 0, 0);
    layout->addWidget(OldGroupNameLabel, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("To"), this), 1, 0);
    layout->addWidget(NewGroupNameTextBox, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 2, 0, 1, 2);
    NewGroupNameTextBox->setMinimumWidth(220);

    // Enter in the name box is OK itself; no button takes it as well.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(NewGroupNameTextBox, &QLineEdit::returnPressed, this, &ScheduleRenameGroupForm::OkButton_Click);
    connect(OkButton, &QPushButton::clicked, this, &ScheduleRenameGroupForm::OkButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
}

void ScheduleRenameGroupForm::Getdetails()
{
    // toInt gives 0 for empty or non-numeric label text; a group without a name leaves the label
    // empty instead of showing stale text.
    const auto name = m_groups.groupName(ScheduleGroup_IDLabel->text().toInt());
    OldGroupNameLabel->setText(name.value_or(QString()));
}

void ScheduleRenameGroupForm::OkButton_Click()
{
    const QString name = VantorelModule::CleanName(NewGroupNameTextBox->text());
    // The cleaned name is written back first, so the operator sees the text as it would be stored,
    // also when the empty-name message follows.
    NewGroupNameTextBox->setText(name);
    if (name.isEmpty()) {
        MessageBox::information(QStringLiteral("You have not entered a valid name for the Group"), this);
        return;
    }
    const int group = ScheduleGroup_IDLabel->text().toInt();
    // groupName returns an optional; a group that has no name by now makes the click do nothing
    // and leaves the dialog open.
    if (!m_groups.groupName(group))
        return; // deleted meanwhile: nothing to rename
    // Each Write value returns from its own case, and only Done closes the dialog, so after a
    // Duplicate or Failed result the typed name stays for another attempt.
    switch (m_groups.renameGroup(group, name)) {
    case ScheduleGroups::Write::Done:
        emit renamed();
        close();
        return;
    case ScheduleGroups::Write::Duplicate:
        MessageBox::information(QStringLiteral("That Group Name already exists, please select another"),
                                this);
        return;
    case ScheduleGroups::Write::Failed:
        MessageBox::information(QStringLiteral("The Group could not be renamed: ") + m_groups.lastError(),
                                this);
        return;
    }
}
