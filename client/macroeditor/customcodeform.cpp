/*
 * A window for keeping the site's named custom codes. The editable name list holds the stored
 * codes by name, each with its row key as item data. The masked code box holds the hex bytes, and
 * every change to it, whether typed, heard or loaded, is mirrored in the read-only Phast box.
 * Form_Load fills the list from CustomCodeStore. Save and Delete each build a store on the
 * database from Services, emit customCodesChanged when they succeed, and reload. pickedId decides
 * whether a save overwrites a row or adds one. heard writes bus packets into the code box only
 * while Listen is ticked, and picking a name unticks it.
 */
#include "customcodeform.h"

#include "customcodestore.h"
#include "messagebox.h"
#include "vantorelmodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

CustomCodeForm::CustomCodeForm(Services services, QWidget *owner)
    : QWidget(owner, Qt::Window), m_services(std::move(services))
{
    setObjectName(QStringLiteral("CustomCodeForm"));
    setWindowTitle(QStringLiteral("Custom Codes and Capture"));
    CustomCombo = new QComboBox(this);
    CustomCombo->setObjectName(QStringLiteral("CustomCombo"));
    CustomCombo->setEditable(true);
    // The list changes only through Form_Load from the store. A name typed and entered is not
    // added to it.
    CustomCombo->setInsertPolicy(QComboBox::NoInsert);
    // A name typed exactly as stored picks that entry; one that differs only in letter case is a
    // new name, which the store refuses as a duplicate.
    CustomCombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    CustomCodeTextBox = new QLineEdit(this);
    CustomCodeTextBox->setObjectName(QStringLiteral("CustomCodeTextBox"));
    // Eight groups of two hex digits; letters typed become upper case.
    CustomCodeTextBox->setInputMask(QStringLiteral(">hh hh hh hh hh hh hh hh;_"));
    PhastTextBox = new QLineEdit(this);
    // This box is filled only by the textChanged connection below.
    PhastTextBox->setReadOnly(true);
    ListenCheck = new QCheckBox(QStringLiteral("Listen to Network"), this);
    NewButton = new QPushButton(QStringLiteral("New"), this);
    Deletebutton = new QPushButton(QStringLiteral("Delete"), this);
    SaveButton = new QPushButton(QStringLiteral("Ok"), this);
    exitbutton = new QPushButton(QStringLiteral("Cancel"), this);
    TestButton = new QPushButton(QStringLiteral("test"), this);
    calcchecksum = new QPushButton(QStringLiteral("calc corvessa check sum"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Custom Name"), CustomCombo);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(CustomCodeTextBox, 1);
    codeRow->addWidget(TestButton);
    form->addRow(QStringLiteral("Enter Custom Code"), codeRow);
    form->addRow(QString(), calcchecksum);
    form->addRow(QStringLiteral("Phast String"), PhastTextBox);
    form->addRow(QString(), ListenCheck);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {NewButton, Deletebutton, SaveButton, exitbutton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(CustomCombo, &QComboBox::activated, this, &CustomCodeForm::CustomCombo_Click);
    // When editing ends, the name is passed through VantorelModule::CleanName. The text is
    // replaced only when cleaning changed it.
    connect(CustomCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString clean = VantorelModule::CleanName(CustomCombo->currentText());
        if (clean != CustomCombo->currentText())
            CustomCombo->setEditText(clean);
    });
    // Enter in the name goes on to the code, whose typing starts at its first position.
    connect(CustomCombo->lineEdit(), &QLineEdit::returnPressed, CustomCodeTextBox,
            [this] { CustomCodeTextBox->setFocus(); });
    // The filter below moves the cursor to the first position whenever the code box gains focus.
    CustomCodeTextBox->installEventFilter(this);
    connect(CustomCodeTextBox, &QLineEdit::textChanged, this,
            [this](const QString &text) { PhastTextBox->setText(CustomCodeStore::phastString(text)); });
    connect(calcchecksum, &QPushButton::clicked, this, &CustomCodeForm::calcchecksum_Click);
    connect(NewButton, &QPushButton::clicked, this, &CustomCodeForm::NewButton_Click);
    connect(Deletebutton, &QPushButton::clicked, this, &CustomCodeForm::Deletebutton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &CustomCodeForm::SaveButton_Click);
    connect(TestButton, &QPushButton::clicked, this, &CustomCodeForm::TestButton_Click);
    connect(exitbutton, &QPushButton::clicked, this, &QWidget::close);
    resize(520, 230);
}

CustomCodeForm::~CustomCodeForm()
{
    // The window going away takes the focus from the name box, which then reports that its editing
    // finished: nothing of that may reach this half-destroyed form.
    CustomCombo->lineEdit()->disconnect(this);
}

bool CustomCodeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CustomCodeTextBox && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, CustomCodeTextBox, [this] { CustomCodeTextBox->home(false); });
    return QWidget::eventFilter(watched, event);
}

void CustomCodeForm::Form_Load()
{
    CustomCombo->clear();
    // Codes come ordered by name without regard to case. Each item keeps the row key as data for
    // pickedId and CustomCombo_Click.
    for (const CustomCodeStore::Code &code : CustomCodeStore(m_services.database()).codes())
        CustomCombo->addItem(code.name, code.id);
    // With no entry picked and an empty name, pickedId gives 0, so the next save adds a row.
    CustomCombo->setCurrentIndex(-1);
    CustomCombo->setEditText(QString());
    CustomCodeTextBox->clear();
}

void CustomCodeForm::heard(const QString &packetText)
{
    if (ListenCheck->isChecked())
        CustomCodeTextBox->setText(QString(packetText).remove(QLatin1Char(' ')));
}

qint64 CustomCodeForm::pickedId() const
{
    const int i = CustomCombo->currentIndex();
    // An entry counts only while the shown text still equals its item text. Picking "Door" and
    // retyping it as "Door2" gives 0, so Save adds "Door2" as a new row rather than renaming
    // "Door".
    return i >= 0 && CustomCombo->itemText(i) == CustomCombo->currentText()
               ? CustomCombo->itemData(i).toLongLong()
               : 0;
}

void CustomCodeForm::CustomCombo_Click()
{
    // An index of -1 means the text was typed rather than picked from the list.
    if (CustomCombo->currentIndex() < 0)
        return;
    // Listening is switched off so that the next packet heard does not overwrite the code just
    // loaded.
    ListenCheck->setChecked(false);
    const qint64 id = CustomCombo->currentData().toLongLong();
    // The code is found by key in a fresh read of the list. If no row matches, the code box keeps
    // what it had.
    for (const CustomCodeStore::Code &code : CustomCodeStore(m_services.database()).codes()) {
        if (code.id == id) {
            CustomCodeTextBox->setText(code.text);
            CustomCodeTextBox->setFocus();
            // setFocus also queues a move through the event filter; this call puts the cursor at
            // the start at once.
            CustomCodeTextBox->home(false);
        }
    }
}

void CustomCodeForm::calcchecksum_Click()
{
    // At least seven hex groups are needed; groups after the seventh are dropped. "1C 01 68 07 00
    // 00 42" comes back as those seven bytes followed by their checksum.
    const auto code = CustomCodeStore::withChecksum(CustomCodeTextBox->text());
    if (!code) {
        MessageBox::information(
            QStringLiteral("Hex message should be entered in the form:  1C 01 68 07 00 00 42\n\n"
                           "there needs to be 7 bytes given to work out a corvessa checksum"),
            this);
        return;
    }
    // Replacing the text also refreshes the Phast box through textChanged.
    CustomCodeTextBox->setText(*code);
}

void CustomCodeForm::NewButton_Click()
{
    // This is the same reset as Form_Load, without reading the list again.
    CustomCombo->setCurrentIndex(-1);
    CustomCombo->setEditText(QString());
    CustomCodeTextBox->clear();
}

void CustomCodeForm::SaveButton_Click()
{
    CustomCodeStore store(m_services.database());
    // The name is cleaned again here, so the stored name is what CleanName gives.
    const QString name = VantorelModule::CleanName(CustomCombo->currentText());
    QString why;
    // A pickedId of 0 adds a row; any other key overwrites that row.
    const CustomCodeStore::Outcome outcome = store.save(pickedId(), name, CustomCodeTextBox->text(), &why);
    switch (outcome) {
    case CustomCodeStore::Outcome::Saved:
        emit customCodesChanged();
        break;
    // Only this case returns before the reload, so the name and code stay on screen for
    // correction.
    case CustomCodeStore::Outcome::BadCode:
        // The code stays for the operator to put right.
        MessageBox::show(QMessageBox::Critical, QStringLiteral("The code can not be saved: ") + why,
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    case CustomCodeStore::Outcome::NoName:
    case CustomCodeStore::Outcome::Duplicate:
        MessageBox::information(why, this);
        break;
    // Gone and Failed end up here. They go to the monitor and are shown as a warning.
    default:
        if (m_services.reportError)
            m_services.reportError(
                QStringLiteral("The custom code \"%1\" could not be saved: %2").arg(name, why));
        MessageBox::show(QMessageBox::Warning, QStringLiteral("The custom code could not be saved: ") + why,
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        break;
    }
    // The reload runs for Saved, NoName, Duplicate and the failures alike, and it clears both the
    // name and the code.
    Form_Load();
}

void CustomCodeForm::Deletebutton_Click()
{
    CustomCodeStore store(m_services.database());
    const QString name = CustomCombo->currentText();
    qint64 id = pickedId();
    // For a typed name, the row is found by name without regard to case. If several rows match,
    // the last one in list order is taken.
    if (!id) {
        for (const CustomCodeStore::Code &code : store.codes())
            if (code.name.compare(name, Qt::CaseInsensitive) == 0)
                id = code.id;
    }
    // A name that is not stored only resets the form.
    if (!id) {
        Form_Load();
        return;
    }
    // The counts tell the operator which macro lines, triggers and button rules will lose their
    // code.
    const CustomCodeStore::Usage used = store.usage(id);
    QString question = QStringLiteral("Delete the custom code \"%1\"?").arg(name);
    if (used.any())
        question += QStringLiteral(
                        "\n\nIt is used by %1 macro line(s), %2 trigger(s) and %3 button rule(s); they will "
                        "send or match nothing until they are given another code.")
                        .arg(used.lines)
                        .arg(used.triggers)
                        .arg(used.buttonRules);
    // No is the default button. Anything but Yes keeps the code.
    if (MessageBox::show(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                         this) != QMessageBox::Yes)
        return;
    QString why;
    // When the delete fails, the list and fields stay as they are.
    if (!store.remove(id, &why)) {
        MessageBox::show(QMessageBox::Warning, QStringLiteral("The custom code could not be deleted: ") + why,
                         QMessageBox::Ok, QMessageBox::NoButton, this);
        return;
    }
    emit customCodesChanged();
    Form_Load();
}

void CustomCodeForm::TestButton_Click()
{
    // simplified trims the text and turns each run of blanks into one, so the split sees only real
    // groups.
    const QString typed = CustomCodeTextBox->text().simplified();
    if (typed.isEmpty())
        return;
    // Sent as typed: no checksum is added, so a test can try any bytes.
    QByteArray bytes;
    for (const QString &group : typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint b = group.toUInt(&ok, 16);
        // A group longer than two digits parses but is too large. "1C0" gives 0x1C0 = 448, which
        // is refused before any byte is sent.
        if (!ok || b > 255) {
            MessageBox::show(QMessageBox::Critical,
                             QStringLiteral("you can only use 0-9 and A-F for Hex notation"), QMessageBox::Ok,
                             QMessageBox::NoButton, this);
            return;
        }
        bytes.append(static_cast<char>(b));
    }
    // Nothing is sent when no sender was supplied.
    if (m_services.sendRS232)
        m_services.sendRS232(bytes);
}
