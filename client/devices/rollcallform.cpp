/*
 * Edits roll calls: named sets of installed devices, each picked by device id and box number, with
 * the actions to take when the roll call runs. Choosing a device type on the left fills the device
 * list through MasterDeviceListbox_Click, ticking the devices that belong to the roll call named
 * in the combo. Each tick or untick is written to RollCallStore at once. The entry fields add a
 * device of the selected type, and the Delete key removes the device last clicked. The filling and
 * undo code share the m_filling flag, so the selection and item-changed handlers ignore the
 * signals the form raises itself.
 */
#include "rollcallform.h"

#include "messagebox.h"
#include "numbertext.h"
#include "rollcallstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Columns of the device list. IdColumn is hidden and carries the device id that the store calls
// need.
enum Column
{
    BoxColumn,
    DescriptionColumn,
    TypeColumn,
    IdColumn
};
} // namespace

RollCallForm::RollCallForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), m_db(db), m_name(new QComboBox(this)), m_types(new QListWidget(this)),
      m_showAll(new QCheckBox(QStringLiteral("Show All Devices"), this)), m_list(new QTreeWidget(this)),
      m_box(new QLineEdit(this)), m_description(new QLineEdit(this)),
      m_enter(new QPushButton(QStringLiteral("enter"), this)),
      m_emailCheck(new QCheckBox(QStringLiteral("e-mail a report"), this)), m_recipients(new QLineEdit(this)),
      m_macroCheck(new QCheckBox(QStringLiteral("Run a Macro"), this)), m_macro(new QComboBox(this)),
      m_saveActions(new QPushButton(QStringLiteral("Save these Actions for this RollCall"), this)),
      m_new(new QPushButton(QStringLiteral("New"), this)),
      m_delete(new QPushButton(QStringLiteral("Delete"), this)),
      m_exit(new QPushButton(QStringLiteral("Exit"), this))
{
    setObjectName(QStringLiteral("RollCallForm"));
    setWindowTitle(QStringLiteral("RollCallable Devices on this System"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_name->setObjectName(QStringLiteral("RollCallNameCombo"));
    // The name combo is editable but NoInsert: a typed name is not added to the list. This lets
    // Deletebutton_Click tell stored names from new ones.
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_types->setObjectName(QStringLiteral("MasterDeviceListbox"));
    m_showAll->setObjectName(QStringLiteral("ShowalldevicesCheck"));
    m_showAll->setToolTip(
        QStringLiteral("When Checked, shows all Corvessa devices. Otherwise only shows devices that "
                       "are mentioned in this particular Rollcall."));
    m_list->setObjectName(QStringLiteral("ListView"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Box#"), QStringLiteral("Description"),
                             QStringLiteral("Device Type"), QStringLiteral("ID")});
    m_list->setColumnWidth(BoxColumn, 90); // room for the tick and the picture
    m_list->setColumnWidth(DescriptionColumn, 120);
    m_list->setColumnWidth(TypeColumn, 112);
    m_list->setColumnHidden(IdColumn, true);
    // Rows sort by the zero-padded box text, e.g. 007 before 012 before 120.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(BoxColumn, Qt::AscendingOrder);
    m_box->setObjectName(QStringLiteral("Boxnumbertextbox"));
    m_description->setObjectName(QStringLiteral("DescriptionTextBox"));
    m_enter->setObjectName(QStringLiteral("enterbutton"));
    m_enter->setAutoDefault(true);
    m_emailCheck->setObjectName(QStringLiteral("emailCheck"));
    m_recipients->setObjectName(QStringLiteral("RecipientTextbox"));
    m_macroCheck->setObjectName(QStringLiteral("MacroCheck"));
    m_macro->setObjectName(QStringLiteral("MacroCombo"));
    m_saveActions->setObjectName(QStringLiteral("SaveActionsButton"));
    m_new->setObjectName(QStringLiteral("NewButton"));
    m_delete->setObjectName(QStringLiteral("Deletebutton"));
    m_exit->setObjectName(QStringLiteral("exitbutton"));

    auto *typesFrame = new QGroupBox(QStringLiteral("Corvessa Device Types"), this);
    auto *typesLayout = new QVBoxLayout(typesFrame);
    typesLayout->addWidget(m_types);
    typesLayout->addWidget(m_showAll);
    auto *boxesFrame = new QGroupBox(QStringLiteral("Box Numbers that are available for RollCall"), this);
    auto *boxesLayout = new QGridLayout(boxesFrame);
    boxesLayout->addWidget(m_list, 0, 0, 1, 5);
    boxesLayout->addWidget(new QLabel(QStringLiteral("Box#"), boxesFrame), 1, 0);
    boxesLayout->addWidget(m_box, 1, 1);
    boxesLayout->addWidget(new QLabel(QStringLiteral("Description"), boxesFrame), 1, 2);
    boxesLayout->addWidget(m_description, 1, 3);
    boxesLayout->addWidget(m_enter, 1, 4);
    auto *actions = new QGroupBox(this);
    auto *actionsLayout = new QGridLayout(actions);
    actionsLayout->addWidget(m_emailCheck, 0, 0);
    actionsLayout->addWidget(m_recipients, 0, 1);
    actionsLayout->addWidget(new QLabel(QStringLiteral("(list of recipients)"), actions), 1, 1);
    actionsLayout->addWidget(m_macroCheck, 2, 0);
    actionsLayout->addWidget(m_macro, 2, 1);
    actionsLayout->addWidget(new QLabel(QStringLiteral("(only if a box does not respond)"), actions), 3, 1);
    actionsLayout->addWidget(m_saveActions, 4, 0, 1, 2);

    auto *top = new QHBoxLayout;
    top->addWidget(m_name, 1);
    top->addWidget(m_new);
    top->addWidget(m_delete);
    auto *middle = new QHBoxLayout;
    middle->addWidget(typesFrame);
    middle->addWidget(boxesFrame, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(actions, 1);
    bottom->addWidget(m_exit, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(720, 520);

    connect(m_types, &QListWidget::itemSelectionChanged, this, &RollCallForm::MasterDeviceListbox_Click);
    connect(m_showAll, &QCheckBox::clicked, this, [this](bool checked) { LoadDeviceTypeList(checked); });
    connect(m_name, &QComboBox::activated, this, &RollCallForm::RollCallNameCombo_Click);
    connect(m_list, &QTreeWidget::itemChanged, this, &RollCallForm::itemChanged);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { itemClicked(item); });
    connect(m_enter, &QPushButton::clicked, this, &RollCallForm::enterbutton_Click);
    connect(m_box, &QLineEdit::returnPressed, m_description, qOverload<>(&QWidget::setFocus));
    connect(m_description, &QLineEdit::returnPressed, m_enter, qOverload<>(&QWidget::setFocus));
    connect(m_new, &QPushButton::clicked, this, &RollCallForm::NewButton_Click);
    connect(m_delete, &QPushButton::clicked, this, &RollCallForm::Deletebutton_Click);
    connect(m_saveActions, &QPushButton::clicked, this, &RollCallForm::SaveActionsButton_Click);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    // The filter catches the Delete key on the list and focus entering the macro combo; see
    // eventFilter.
    m_list->installEventFilter(this);
    m_macro->installEventFilter(this);

    fillNames();
    // No roll call is chosen at start, so the first fill shows every device unticked.
    m_name->setCurrentIndex(-1);
    LoadDeviceTypeList(m_showAll->isChecked());
    selectAllDevices();
    // Each macro's id is kept as item data, but the actions are stored and restored by the macro's
    // name.
    for (const RollCallStore::Choice &macro : RollCallStore(m_db).macros())
        m_macro->addItem(macro.name, macro.id);
    m_macro->setCurrentIndex(-1);
}

QString RollCallForm::rollCallName() const
{
    return m_name->currentText();
}

void RollCallForm::report(const QString &what, const QString &error)
{
    const QString message = what + QStringLiteral(": ") + error;
    emit failed(message);
    // The failed signal goes out before the critical box is shown.
    MessageBox::show(QMessageBox::Critical, message, QMessageBox::Ok, QMessageBox::NoButton, this);
}

void RollCallForm::fillNames()
{
    // clear also empties the edit text, so a name being typed is saved here and put back after the
    // reload.
    const QString typed = m_name->currentText();
    m_name->clear();
    m_name->addItems(RollCallStore(m_db).rollCallNames());
    m_name->setEditText(typed);
}

void RollCallForm::LoadDeviceTypeList(bool showAll)
{
    // Clearing and refilling the list raise itemSelectionChanged; m_filling makes
    // MasterDeviceListbox_Click ignore those signals.
    m_filling = true;
    m_types->clear();
    const QList<RollCallStore::Choice> types = RollCallStore(m_db).deviceTypes(showAll);
    // The UserRole data of each entry is the type id, or AllDevices for the first entry.
    // MasterDeviceListbox_Click passes that value to the store's installed call.
    if (!types.isEmpty()) {
        auto *all = new QListWidgetItem(QStringLiteral("All Devices"), m_types);
        all->setData(Qt::UserRole, AllDevices);
        for (const RollCallStore::Choice &type : types)
            (new QListWidgetItem(type.name, m_types))->setData(Qt::UserRole, type.id);
    }
    m_filling = false;
}

void RollCallForm::selectAllDevices()
{
    // With no device type there is no "All Devices" to select: the list stays empty.
    if (m_types->count() > 0)
        m_types->setCurrentRow(0);
    // Called even with no row selected, so the device list is still cleared.
    MasterDeviceListbox_Click();
}

void RollCallForm::MasterDeviceListbox_Click()
{
    if (m_filling)
        return;
    m_filling = true;
    m_list->clear();
    const QListWidgetItem *type = m_types->currentItem();
    // The current row can exist without being selected; then the list stays empty.
    if (type && type->isSelected()) {
        const RollCallStore store(m_db);
        const QString name = rollCallName();
        const QIcon picture = style()->standardIcon(QStyle::SP_DriveNetIcon);
        // Sorting is off while rows are added so items stay where they were created. Turning it
        // back on sorts them all at once.
        m_list->setSortingEnabled(false);
        for (const RollCallStore::Device &device : store.installed(type->data(Qt::UserRole).toInt())) {
            auto *item = new QTreeWidgetItem(m_list);
            // Box numbers are padded to three digits, e.g. box 7 shows as 007; toInt reads it back
            // as 7.
            item->setText(BoxColumn, QStringLiteral("%1").arg(device.box, 3, 10, QLatin1Char('0')));
            item->setText(DescriptionColumn, device.description);
            item->setText(TypeColumn, device.device);
            item->setText(IdColumn, QString::number(device.deviceId));
            item->setIcon(BoxColumn, picture);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting the check state raises itemChanged, which m_filling stops from writing back
            // to the store. With no name typed, every box is unticked.
            item->setCheckState(BoxColumn,
                                !name.isEmpty() && store.isMember(name, device.deviceId, device.box)
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
        m_list->setSortingEnabled(true);
    }
    m_filling = false;
}

void RollCallForm::itemChanged(QTreeWidgetItem *item, int column)
{
    // Only a change of the tick counts: other columns and the form's own fills are ignored.
    if (m_filling || column != BoxColumn)
        return;
    const bool ticked = item->checkState(BoxColumn) == Qt::Checked;
    const QString name = rollCallName();
    // Without a name, the tick is undone under m_filling, so the undo does not reach this handler
    // again.
    if (name.isEmpty()) {
        MessageBox::information(
            QStringLiteral("you need to give the Rollcall a name before selecting devices to "
                           "include on the Rollcall list"),
            this);
        m_filling = true;
        item->setCheckState(BoxColumn, ticked ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
        return;
    }
    const RollCallStore store(m_db);
    // The tick is stored at once. If the store refuses, the tick is undone the same way, so the
    // list matches what is stored.
    if (!store.setMember(name, item->text(IdColumn).toInt(), item->text(BoxColumn).toInt(), ticked)) {
        report(QStringLiteral("The roll call %1 was not changed").arg(name), store.lastError());
        m_filling = true;
        item->setCheckState(BoxColumn, ticked ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
    }
}

void RollCallForm::itemClicked(QTreeWidgetItem *item)
{
    // Copies the clicked row to the entry fields and keeps its device id for deleteSelectedDevice.
    m_box->setText(item->text(BoxColumn));
    m_description->setText(item->text(DescriptionColumn));
    m_selectedDeviceId = item->text(IdColumn).toInt();
}

void RollCallForm::enterbutton_Click()
{
    const QListWidgetItem *type = m_types->currentItem();
    // A device entered under "All Devices" would have no type and show in no list.
    if (!type || !type->isSelected() || type->data(Qt::UserRole).toInt() == AllDevices) {
        MessageBox::show(QMessageBox::NoIcon, QStringLiteral("You need to select a Corvessa Device Type"),
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    if (m_description->text().trimmed().isEmpty()) {
        MessageBox::show(QMessageBox::NoIcon, QStringLiteral("You need to enter a description"),
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    const RollCallStore store(m_db);
    // The box number is the leading number read from the Box# field by NumberText::leadingInt.
    if (!store.enterDevice(type->data(Qt::UserRole).toInt(), NumberText::leadingInt(m_box->text()),
                           m_description->text()))
        report(QStringLiteral("The device was not stored"), store.lastError());
    // The list is refilled whether or not the store took the device, and focus returns to Box# for
    // the next entry.
    MasterDeviceListbox_Click();
    m_box->setFocus();
}

void RollCallForm::deleteSelectedDevice()
{
    const RollCallStore store(m_db);
    // The device id is the one last clicked, but the box number is read from the Box# field as it
    // is now. If that field has been edited, it names another box.
    if (!store.deleteDevice(m_selectedDeviceId, NumberText::leadingInt(m_box->text())))
        report(QStringLiteral("The device was not deleted"), store.lastError());
    MasterDeviceListbox_Click();
    m_box->setFocus();
}

void RollCallForm::RollCallNameCombo_Click()
{
    // The device list is refilled first so its ticks follow the newly chosen name.
    selectAllDevices();
    const std::optional<RollCallStore::Actions> actions = RollCallStore(m_db).actions(rollCallName());
    // A roll call without actions shows none, not those of the roll call shown before.
    const RollCallStore::Actions shown = actions.value_or(RollCallStore::Actions{});
    m_emailCheck->setChecked(!shown.recipients.isEmpty());
    m_recipients->setText(shown.recipients);
    m_macroCheck->setChecked(!shown.macro.isEmpty());
    // A stored macro name not found in the combo leaves the combo's current choice unchanged while
    // the check box is ticked.
    if (shown.macro.isEmpty()) {
        m_macro->setCurrentIndex(-1);
    } else {
        const int index = m_macro->findText(shown.macro, Qt::MatchExactly);
        if (index >= 0)
            m_macro->setCurrentIndex(index);
    }
}

void RollCallForm::NewButton_Click()
{
    // clear removes every stored name from the list as well as the text, until fillNames runs
    // again.
    m_name->clear();
    m_name->setEditText(QString());
    selectAllDevices();
}

void RollCallForm::Deletebutton_Click()
{
    // Only a name picked from the list: a name only typed has nothing stored yet.
    const QString name = rollCallName();
    if (name.isEmpty() || m_name->findText(name, Qt::MatchExactly) < 0)
        return;
    const RollCallStore store(m_db);
    if (!store.deleteRollCall(name))
        report(QStringLiteral("The roll call %1 was not deleted").arg(name), store.lastError());
    // The text is emptied before fillNames so that fillNames does not put the deleted name back.
    // It is emptied again after the index reset.
    m_name->setEditText(QString());
    fillNames();
    m_name->setCurrentIndex(-1);
    m_name->setEditText(QString());
    // With no name, every device shows unticked.
    selectAllDevices();
}

void RollCallForm::SaveActionsButton_Click()
{
    const QString name = rollCallName();
    if (name.isEmpty()) {
        MessageBox::information(QStringLiteral("You need to select a Rollcall Name to save these actions"),
                                this);
        return;
    }
    // The checks run in order, each stopping at its first failure: a name, at least one action, a
    // macro for a ticked Macro box, then recipients for a ticked e-mail box.
    if (!m_macroCheck->isChecked() && !m_emailCheck->isChecked()) {
        MessageBox::information(
            QStringLiteral(
                "You should select an Action to take.\n\n"
                "Check and select a macro if you wish to execute a macro should one of the boxes not "
                "respond.\n\n"
                "If you select to email, a message and report will be emailed every time the rollcall is "
                "executed. The Subject line of the email will either give an 'all-clear' or detail how "
                "many boxes did not respond. The attachment can then be viewed for more details."),
            this);
        return;
    }
    if (m_macroCheck->isChecked() && m_macro->currentIndex() < 0) {
        MessageBox::information(
            QStringLiteral("You have not selected a macro to run but you have checked the Macro Check Box."),
            this);
        return;
    }
    if (m_emailCheck->isChecked() && m_recipients->text().isEmpty()) {
        MessageBox::information(QStringLiteral("You have not selected someone to email the report to"), this);
        return;
    }
    const RollCallStore store(m_db);
    // An unticked action is stored as an empty text, which RollCallNameCombo_Click reads back as
    // unticked.
    if (!store.saveActions(name, {m_emailCheck->isChecked() ? m_recipients->text() : QString(),
                                  m_macroCheck->isChecked() ? m_macro->currentText() : QString()}))
        report(QStringLiteral("The actions of %1 were not stored").arg(name), store.lastError());
}

bool RollCallForm::eventFilter(QObject *watched, QEvent *event)
{
    // Delete on the list removes the device named by the entry fields, and the event is consumed.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteSelectedDevice();
        return true;
    }
    // A macro cannot be chosen before the roll call has a name. The focus is sent back to the name
    // combo and the event is consumed.
    if (watched == m_macro && event->type() == QEvent::FocusIn && rollCallName().isEmpty()) {
        MessageBox::information(
            QStringLiteral("you need to select a RollCall name before selecting a macro to execute"), this);
        m_name->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
