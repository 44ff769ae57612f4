/*
 * Builds the Schedule Groups window and connects its buttons to ScheduleGroups, which writes each
 * change to the database at once. Group list items carry ScheduleGroup_ID in Qt::UserRole, and
 * date list items carry ScheduleGroupDates_ID; selectedGroup and itemId read these back, with 0
 * meaning nothing usable. After each write the affected list is refilled from the database instead
 * of being edited in place. A half-second timer keeps the date-side controls enabled only while a
 * group is selected. Renaming goes through one ScheduleRenameGroupForm, kept while it is open,
 * whose renamed signal refills the group list.
 */
#include "schedulegroupsform.h"

#include "clock.h"
#include "datetext.h"
#include "messagebox.h"
#include "schedulerenamegroupform.h"
#include "vantorelmodule.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Only the Yes button counts as consent. No, or closing the box, is a refusal.
bool confirmed(const QString &question, QWidget *parent)
{
    return MessageBox::show(QMessageBox::Information, question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::NoButton, parent) == QMessageBox::Yes;
}

// A missing item gives 0, the same value as no selection, so callers need only one test.
int itemId(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

ScheduleGroupsForm::ScheduleGroupsForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), GroupNameTextBox(new QLineEdit(this)),
      AddNewScheduleGroup(button(QStringLiteral("Add"), QStringLiteral("AddNewScheduleGroup"), this)),
      ScheduleGroupList(new QListWidget(this)),
      RenameGroupButton(button(QStringLiteral("Rename"), QStringLiteral("RenameGroupButton"), this)),
      DeleteGroupbutton(button(QStringLiteral("Delete"), QStringLiteral("DeleteGroupbutton"), this)),
      DatesinthisGroupLabel(label(QStringLiteral("Dates in this Group"), this)),
      DatePicker(new QDateEdit(this)),
      AddDateButton(button(QStringLiteral("Add"), QStringLiteral("AddDateButton"), this)),
      DatesinGroupList(new QListWidget(this)),
      RemoveDateButton(button(QStringLiteral("Remove"), QStringLiteral("RemoveDateButton"), this)),
      SaveButton(button(QStringLiteral("Ok"), QStringLiteral("SaveButton"), this)), m_groups(db)
{
    setObjectName(QStringLiteral("ScheduleGroupsForm"));
    setWindowTitle(QStringLiteral("Schedule Groups"));
    GroupNameTextBox->setObjectName(QStringLiteral("GroupNameTextBox"));
    ScheduleGroupList->setObjectName(QStringLiteral("ScheduleGroupList"));
    DatesinthisGroupLabel->setObjectName(QStringLiteral("DatesinthisGroupLabel"));
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatesinGroupList->setObjectName(QStringLiteral("DatesinGroupList"));
    EnableDisableDatesinGroupListTimer.setObjectName(QStringLiteral("EnableDisableDatesinGroupListTimer"));

    auto *title = label(QStringLiteral("Schedule Groups"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    // The display shows the day first; the value saved is the QDate, not this text.
    DatePicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DatePicker->setCalendarPopup(true);

    auto *groupSide = new QGridLayout;
    groupSide->addWidget(label(QStringLiteral("Schedule Group Name"), this), 0, 0, 1, 2);
    groupSide->addWidget(GroupNameTextBox, 1, 0);
    groupSide->addWidget(AddNewScheduleGroup, 1, 1);
    groupSide->addWidget(ScheduleGroupList, 2, 0, 1, 2);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(RenameGroupButton);
    groupButtons->addWidget(DeleteGroupbutton);
    groupButtons->addStretch();
    groupSide->addLayout(groupButtons, 3, 0, 1, 2);

    auto *dateSide = new QGridLayout;
    dateSide->addWidget(DatesinthisGroupLabel, 0, 0, 1, 2);
    dateSide->addWidget(DatePicker, 1, 0);
    dateSide->addWidget(AddDateButton, 1, 1);
    dateSide->addWidget(DatesinGroupList, 2, 0, 1, 2);
    auto *dateButtons = new QHBoxLayout;
    dateButtons->addWidget(RemoveDateButton);
    dateButtons->addStretch();
    dateSide->addLayout(dateButtons, 3, 0, 1, 2);

    auto *lists = new QHBoxLayout;
    // The group side gets three parts of the width and the date side two.
    lists->addLayout(groupSide, 3);
    lists->addSpacing(16);
    lists->addLayout(dateSide, 2);

    auto *close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(SaveButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(
        label(QStringLiteral("e.g. Name a group 'Public Holidays' in the left hand list"), this));
    layout->addWidget(
        label(QStringLiteral("then add each date that is a public holiday in the right hand list"), this));
    layout->addSpacing(8);
    layout->addLayout(lists);
    layout->addLayout(close);
    resize(560, 420);

    connect(GroupNameTextBox, &QLineEdit::returnPressed, this,
            &ScheduleGroupsForm::AddNewScheduleGroup_Click);
    connect(AddNewScheduleGroup, &QPushButton::clicked, this, &ScheduleGroupsForm::AddNewScheduleGroup_Click);
    connect(RenameGroupButton, &QPushButton::clicked, this, &ScheduleGroupsForm::RenameGroupButton_Click);
    connect(DeleteGroupbutton, &QPushButton::clicked, this, &ScheduleGroupsForm::DeleteGroupbutton_Click);
    connect(AddDateButton, &QPushButton::clicked, this, &ScheduleGroupsForm::AddDateButton_Click);
    connect(RemoveDateButton, &QPushButton::clicked, this, &ScheduleGroupsForm::RemoveDateButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &QWidget::close);
    // Dates are reloaded when a group is clicked. SelectGroup does the same for a row chosen in
    // code.
    connect(ScheduleGroupList, &QListWidget::itemClicked, this, &ScheduleGroupsForm::RefreshDatesinGroupList);

    // The timer polls the selection every 500 ms, so the date side follows a selection gained or
    // lost without a click, such as a deselect.
    EnableDisableDatesinGroupListTimer.setInterval(500);
    connect(&EnableDisableDatesinGroupListTimer, &QTimer::timeout, this,
            &ScheduleGroupsForm::EnableDisableDatesinGroupList);
    EnableDisableDatesinGroupListTimer.start();

    // The groups are filled before the date is set. With no group selected yet, the date side
    // starts disabled.
    RefreshScheduleGroupList();
    DatePicker->setDate(Clock::today());
}

void ScheduleGroupsForm::SelectGroup(int index)
{
    // An index out of range, such as -1 or a position past the last group after a delete, clears
    // the date list and runs the enable check again instead of selecting a row.
    if (index < 0 || index >= ScheduleGroupList->count()) {
        ScheduleGroupList->setCurrentRow(-1);
        DatesinGroupList->clear();
        EnableDisableDatesinGroupList();
        return;
    }
    ScheduleGroupList->setCurrentRow(index);
    RefreshDatesinGroupList();
}

void ScheduleGroupsForm::RefreshScheduleGroupList()
{
    ScheduleGroupList->clear();
    for (const ScheduleGroups::Group &group : m_groups.groups()) {
        auto *item = new QListWidgetItem(group.name, ScheduleGroupList);
        item->setData(Qt::UserRole, group.id);
    }
    // The date list is not touched here. With no group selected, the enable check disables it, and
    // callers that need it empty clear it or call SelectGroup.
    ScheduleGroupList->setCurrentRow(-1);
    EnableDisableDatesinGroupList();
}

void ScheduleGroupsForm::RefreshDatesinGroupList()
{
    DatesinGroupList->clear();
    // Each item shows the short date text and keeps the date's row id for RemoveDateButton_Click.
    for (const ScheduleGroups::GroupDate &date : m_groups.dates(selectedGroup())) {
        auto *item = new QListWidgetItem(DateText::shortDate(date.date), DatesinGroupList);
        item->setData(Qt::UserRole, date.id);
    }
    EnableDisableDatesinGroupList();
}

void ScheduleGroupsForm::EnableDisableDatesinGroupList()
{
    // One flag drives all five controls. The timer also calls this every half second, and it only
    // reads the current item.
    const bool groupSelected = selectedGroup() != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{DatesinthisGroupLabel, DatePicker, AddDateButton,
                                                       DatesinGroupList, RemoveDateButton})
        w->setEnabled(groupSelected);
}

void ScheduleGroupsForm::AddNewScheduleGroup_Click()
{
    // The cleaned name is put back in the box, so the user sees what was saved or why it counted
    // as empty.
    const QString name = VantorelModule::CleanName(GroupNameTextBox->text());
    GroupNameTextBox->setText(name);
    if (name.isEmpty()) {
        MessageBox::information(
            QStringLiteral("You need to enter a Name for the Group before adding it to the list"), this);
        return;
    }
    tell(m_groups.addGroup(name),
         QStringLiteral(
             "That Group Name already exists, please select another, or rename the existing one first"),
         QStringLiteral("The Group could not be added"));
    // The list is refilled whatever the result, which also clears the selection.
    RefreshScheduleGroupList();
}

void ScheduleGroupsForm::RenameGroupButton_Click()
{
    const int group = selectedGroup();
    if (group == 0) {
        MessageBox::information(
            QStringLiteral("You need to select a Group from the List in order to Rename a Group"), this);
        return;
    }
    // A group deleted since the list was filled, or a failed read, ends here without a message.
    if (!m_groups.groupName(group))
        return;
    // The QPointer turns null once the dialog, which is deleted on close, goes away. A closed
    // dialog is then built again with its own connection to the refill.
    if (!m_renameDialog) {
        m_renameDialog = new ScheduleRenameGroupForm(m_groups.database(), this);
        m_renameDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_renameDialog, &ScheduleRenameGroupForm::renamed, this,
                &ScheduleGroupsForm::RefreshScheduleGroupList);
    }
    // An open dialog is reused: it gets the new group's id on its label, and Getdetails is called
    // again before it is raised.
    m_renameDialog->ScheduleGroup_IDLabel->setText(QString::number(group));
    m_renameDialog->Getdetails();
    m_renameDialog->show();
    m_renameDialog->raise();
    m_renameDialog->activateWindow();
}

void ScheduleGroupsForm::DeleteGroupbutton_Click()
{
    const int group = selectedGroup();
    if (group == 0) {
        MessageBox::information(
            QStringLiteral("You need to select a Group from the List in order to delete a Group"), this);
        return;
    }
    // The name is read again from the database for the question. If the group is gone, nothing is
    // asked.
    if (const auto name = m_groups.groupName(group)) {
        const QString question =
            QStringLiteral("Are you sure you wish to delete the Group:  ") + *name + QStringLiteral("?") +
            LineBreak + LineBreak +
            QStringLiteral("Any Schedules that refer to this Group will be deleted.") + LineBreak +
            QStringLiteral(
                "Any Schedules that refer to this Group in Exceptions, will no longer have these Exceptions");
        if (confirmed(question, this)) {
            // The list is refilled even after a failure, so it shows what the database holds.
            if (!m_groups.deleteGroup(group))
                tellFailure(QStringLiteral("The Group could not be deleted"));
            RefreshScheduleGroupList();
        }
    }
    // Runs on every path after the first check, including a refusal, and leaves no dates shown.
    // The group list keeps its selection unless it was refilled.
    DatesinGroupList->clear();
}

void ScheduleGroupsForm::AddDateButton_Click()
{
    const int group = selectedGroup();
    if (group == 0)
        return; // the date side is about to be disabled
    tell(m_groups.addDate(group, DatePicker->date()),
         QStringLiteral("That date already exists in this Schedule Group"),
         QStringLiteral("The date could not be added"));
    // Reloading shows the new date in its sorted place.
    RefreshDatesinGroupList();
}

void ScheduleGroupsForm::RemoveDateButton_Click()
{
    // A current item can exist without being selected, so both the id and the selection are
    // checked. The id test comes first because currentItem may be null, and itemId gives 0 for
    // that.
    const int groupDate = itemId(DatesinGroupList->currentItem());
    if (groupDate == 0 || !DatesinGroupList->currentItem()->isSelected()) {
        MessageBox::information(
            QStringLiteral("You need to select a Date that you wish to remove from the list"), this);
        return;
    }
    // The group's row is saved before the group list is refilled, since the refill clears the
    // selection; SelectGroup can then restore the row and reload its dates.
    const int position = ScheduleGroupList->currentRow();
    if (const auto date = m_groups.date(groupDate)) {
        const QString question = QStringLiteral("Are you sure you wish to remove the Date:  ") +
                                 DateText::shortDate(*date) + QStringLiteral("?") + LineBreak + LineBreak;
        if (confirmed(question, this)) {
            if (!m_groups.removeDate(groupDate))
                tellFailure(QStringLiteral("The date could not be removed"));
            RefreshScheduleGroupList();
        }
    }
    // Also runs after No or a missing date, reloading the same group's dates.
    SelectGroup(position);
}

int ScheduleGroupsForm::selectedGroup() const
{
    const QListWidgetItem *item = ScheduleGroupList->currentItem();
    // A current item that is not selected counts as none, which matches what the user sees.
    return item && item->isSelected() ? itemId(item) : 0;
}

void ScheduleGroupsForm::tell(ScheduleGroups::Write result, const QString &duplicate, const QString &failure)
{
    if (result == ScheduleGroups::Write::Duplicate)
        MessageBox::information(duplicate, this);
    else if (result == ScheduleGroups::Write::Failed)
        tellFailure(failure);
}

// The database's reason is appended, as in "The date could not be added: " followed by
// lastError().
void ScheduleGroupsForm::tellFailure(const QString &what)
{
    MessageBox::information(what + QStringLiteral(": ") + m_groups.lastError(), this);
}
