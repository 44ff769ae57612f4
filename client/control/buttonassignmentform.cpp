/*
 * Edits the assignment of one main-window button, m_buttonindex: its label, the macro it runs and
 * whether it is hidden. Behind the Advanced box are the rules that change the button when an area
 * and preset, or a custom code, is heard. Every read and write goes through a fresh
 * ButtonAssignments over ConfigDatabase::db(). The combos are filled first, then the stored
 * assignment selects its macro by text and sets the label and hidden flag, and the rules grid is
 * rebuilt from the store after each change. Save and Delete ask the main window, through the
 * optional ControlServices callbacks, to read labels and button changes again.
 */
#include "buttonassignmentform.h"

#include "areapresetnames.h"
#include "buttonassignments.h"
#include "buttonrules.h"
#include "configdatabase.h"
#include "mainbuttons.h"
#include "messagebox.h"
#include "numberedlist.h"
#include "numbertext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A combo that shows up to 20 entries before it scrolls.
QComboBox *list(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMaxVisibleItems(20);
    return combo;
}

// A stored value that gives no valid colour is shown in the palette's button colour.
QColor shownColour(qint64 stored, const QPalette &palette)
{
    const QColor colour = ButtonRules::colourFromStored(stored);
    return colour.isValid() ? colour : palette.color(QPalette::Button);
}
} // namespace

ButtonAssignmentForm::ButtonAssignmentForm(const ControlServices &services, int buttonindex, QWidget *parent)
    : QDialog(parent), buttonlabeltextbox(new QLineEdit(this)),
      MacroCombo(list(QStringLiteral("MacroCombo"), this)),
      HideButtonCheck(new QCheckBox(QStringLiteral("Hide this button"), this)),
      AdvancedCheck(new QCheckBox(QStringLiteral("Advanced"), this)),
      SaveButton(new QPushButton(QStringLiteral("Save"), this)),
      Deletebutton(new QPushButton(QStringLiteral("Delete"), this)),
      exitbutton(new QPushButton(QStringLiteral("Exit"), this)), Frame1(new QFrame(this)),
      AreaCombo(list(QStringLiteral("AreaCombo"), Frame1)),
      PresetCombo(list(QStringLiteral("PresetCombo"), Frame1)),
      CustomCombo(list(QStringLiteral("CustomCombo"), Frame1)), ButtonLabel1Textbox(new QLineEdit(Frame1)),
      ColourLabel(new QLabel(Frame1)), Macro1Combo(list(QStringLiteral("Macro1Combo"), Frame1)),
      enterbutton(new QPushButton(QStringLiteral("enter"), Frame1)),
      ButtonFlexGrid(new QTableWidget(0, 5, Frame1)), m_services(services), m_buttonindex(buttonindex),
      m_colour(ButtonAssignments::ButtonFace)
{
    setObjectName(QStringLiteral("ButtonAssignmentForm"));
    setWindowTitle(Caption);
    for (QPushButton *b : {SaveButton, Deletebutton, exitbutton, enterbutton})
        b->setAutoDefault(false);
    buttonlabeltextbox->setObjectName(QStringLiteral("buttonlabeltextbox"));
    // Matches the cut applied to the stored label below.
    buttonlabeltextbox->setMaxLength(ButtonAssignments::LabelWidth);
    ColourLabel->setObjectName(QStringLiteral("ColourLabel"));
    ColourLabel->setFixedSize(60, 22);
    ColourLabel->setFrameShape(QFrame::Box);
    ColourLabel->setAutoFillBackground(true);
    ColourLabel->setToolTip(QStringLiteral("Click to choose the colour"));
    // Lets the label act as a button: a mouse release on it opens the colour picker in
    // eventFilter.
    ColourLabel->installEventFilter(this);

    auto *upper = new QGridLayout;
    upper->addWidget(new QLabel(QStringLiteral("Button Label")), 0, 0);
    upper->addWidget(buttonlabeltextbox, 0, 1);
    upper->addWidget(new QLabel(QStringLiteral("Macro to Execute")), 1, 0);
    upper->addWidget(MacroCombo, 1, 1);
    upper->addWidget(HideButtonCheck, 2, 1);
    upper->addWidget(AdvancedCheck, 3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(SaveButton);
    buttons->addWidget(Deletebutton);
    buttons->addWidget(exitbutton);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(upper, 1);
    top->addLayout(buttons);

    // The rules part.
    ButtonFlexGrid->setObjectName(QStringLiteral("ButtonFlexGrid"));
    ButtonFlexGrid->setHorizontalHeaderLabels({QString(),
                                               QStringLiteral("If I hear"),
                                               QStringLiteral("make Label = "),
                                               QStringLiteral("and next Macro = "),
                                               {}});
    ButtonFlexGrid->verticalHeader()->setVisible(false);
    // Column 0 holds the rule id; it is hidden but is read when the Delete key removes a line.
    ButtonFlexGrid->setColumnHidden(0, true);
    // Column 1 is 4275/15 = 285 pixels wide; columns 2 and 3 get 1750/15 = 116 pixels, or their
    // header's width if that is wider.
    ButtonFlexGrid->setColumnWidth(1, 4275 / 15);
    // The narrow columns are at least as wide as their headers.
    for (int column : {2, 3})
        ButtonFlexGrid->setColumnWidth(
            column, std::max(1750 / 15, ButtonFlexGrid->horizontalHeader()->sectionSizeHint(column)));
    ButtonFlexGrid->horizontalHeader()->setStretchLastSection(true);
    ButtonFlexGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ButtonFlexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ButtonFlexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ButtonFlexGrid->setToolTip(QStringLiteral("Select a line and press Delete to remove it"));
    ButtonFlexGrid->installEventFilter(this);
    auto *rules = new QGridLayout(Frame1);
    rules->addWidget(new QLabel(QStringLiteral("1.")), 0, 0);
    rules->addWidget(new QLabel(QStringLiteral("If I hear Area")), 0, 1);
    rules->addWidget(AreaCombo, 0, 2);
    rules->addWidget(new QLabel(QStringLiteral("and Preset")), 0, 3);
    rules->addWidget(PresetCombo, 0, 4);
    rules->addWidget(new QLabel(QStringLiteral("OR")), 1, 0);
    rules->addWidget(new QLabel(QStringLiteral("If I hear this  Custom Code")), 1, 1);
    rules->addWidget(CustomCombo, 1, 2, 1, 3);
    rules->addWidget(new QLabel(QStringLiteral("2.")), 2, 0);
    rules->addWidget(new QLabel(QStringLiteral("Then this button label should read")), 2, 1);
    rules->addWidget(ButtonLabel1Textbox, 2, 2);
    rules->addWidget(new QLabel(QStringLiteral("and turn this colour")), 2, 3);
    rules->addWidget(ColourLabel, 2, 4);
    rules->addWidget(new QLabel(QStringLiteral("3.")), 3, 0);
    rules->addWidget(
        new QLabel(QStringLiteral("And it should execute this macro the next time it is pressed")), 3, 1, 1,
        2);
    rules->addWidget(Macro1Combo, 3, 3, 1, 2);
    rules->addWidget(enterbutton, 4, 4);
    rules->addWidget(ButtonFlexGrid, 5, 0, 1, 5);
    rules->setRowStretch(5, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1, 1);

    connect(AdvancedCheck, &QCheckBox::toggled, this, &ButtonAssignmentForm::AdvancedCheck_Click);
    connect(HideButtonCheck, &QCheckBox::toggled, this, &ButtonAssignmentForm::HideButtonCheck_Click);
    connect(SaveButton, &QPushButton::clicked, this, &ButtonAssignmentForm::SaveButton_Click);
    connect(Deletebutton, &QPushButton::clicked, this, &ButtonAssignmentForm::Deletebutton_Click);
    connect(exitbutton, &QPushButton::clicked, this, &QDialog::reject);
    connect(enterbutton, &QPushButton::clicked, this, &ButtonAssignmentForm::enterbutton_Click);
    // AreaCombo_Click fills the preset list for the chosen area, and the next connection clears
    // the custom code.
    connect(AreaCombo, &QComboBox::activated, this, &ButtonAssignmentForm::AreaCombo_Click);
    // One kind of trigger at a time.
    connect(AreaCombo, &QComboBox::activated, this, [this] { CustomCombo->setCurrentIndex(-1); });
    connect(CustomCombo, &QComboBox::activated, this, [this] {
        AreaCombo->setCurrentIndex(-1);
        PresetCombo->setCurrentIndex(-1);
    });

    // The combos are filled before the stored macro is looked up by its text below.
    UpdateControls();
    showColour();

    // The stored assignment, not the caption a rule may have put on the button.
    ButtonAssignments store(ConfigDatabase::db());
    const ButtonAssignments::Assignment stored = store.assignment(m_buttonindex);
    if (!store.lastError().isEmpty())
        failed(QStringLiteral("The assignment of button %1 could not be read").arg(m_buttonindex),
               store.lastError());
    // findText returns -1 when the stored macro is not in the list, which leaves nothing selected.
    MacroCombo->setCurrentIndex(stored.macro.isEmpty() ? -1 : MacroCombo->findText(stored.macro));
    buttonlabeltextbox->setText(stored.label.left(ButtonAssignments::LabelWidth));
    {
        const QSignalBlocker quiet(HideButtonCheck); // opening changes nothing on the main window
        HideButtonCheck->setChecked(stored.invisible);
    }
    // Called directly because setChecked is never called on AdvancedCheck here, so toggled has not
    // fired; this call hides the rules frame and sets the small size.
    AdvancedCheck_Click();
    // The rules grid is filled from the store, after UpdateControls emptied it.
    FillButtonRulesGrid();
}

void ButtonAssignmentForm::UpdateControls()
{
    // Everything is rebuilt from the database; the item data of each macro and custom code is its
    // id, which Save and enter read back.
    for (QComboBox *combo : {MacroCombo, Macro1Combo, AreaCombo, PresetCombo, CustomCombo})
        combo->clear();
    ButtonFlexGrid->setRowCount(0);
    ButtonAssignments store(ConfigDatabase::db());
    for (const ButtonAssignments::MacroEntry &macro : store.macros()) {
        MacroCombo->addItem(macro.name, macro.id);
        Macro1Combo->addItem(macro.name, macro.id);
    }
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).areaNames();
    // The preset list stays empty until an area is picked in AreaCombo_Click.
    NumberedList::fill(AreaCombo, 0, AreaPresetNames::LastArea, names);
    for (const ButtonAssignments::CustomCode &code : store.customCodes())
        CustomCombo->addItem(code.name, code.id);
    // No entry is preselected, so an index of -1 means nothing was chosen.
    for (QComboBox *combo : {MacroCombo, Macro1Combo, AreaCombo, PresetCombo, CustomCombo})
        combo->setCurrentIndex(-1);
}

void ButtonAssignmentForm::AdvancedCheck_Click()
{
    // The size is 10365/15 by 8580/15, that is 691 by 572, with the rules part, and 6045/15 by
    // 2670/15, that is 403 by 178, without it.
    Frame1->setVisible(AdvancedCheck->isChecked());
    if (AdvancedCheck->isChecked())
        resize(10365 / 15, 8580 / 15);
    else
        resize(6045 / 15, 2670 / 15);
}

void ButtonAssignmentForm::HideButtonCheck_Click()
{
    // Acts on the main window at once; the stored flag changes only with Save.
    if (m_services.buttons)
        m_services.buttons->setInvisible(m_buttonindex, HideButtonCheck->isChecked());
}

void ButtonAssignmentForm::SaveButton_Click()
{
    // The optional stays empty when no macro is chosen.
    std::optional<qint64> macro;
    if (MacroCombo->currentIndex() >= 0)
        macro = MacroCombo->currentData().toLongLong();
    ButtonAssignments store(ConfigDatabase::db());
    if (!store.save(m_buttonindex, HideButtonCheck->isChecked(), buttonlabeltextbox->text(), macro)) {
        failed(QStringLiteral("Button %1 could not be saved").arg(m_buttonindex), store.lastError());
        return;
    }
    // The dialog closes first; the callbacks then let the main window read the saved label and
    // changes.
    accept();
    if (m_services.GetButtonLabels)
        m_services.GetButtonLabels();
    if (m_services.GetButtonChanges)
        m_services.GetButtonChanges();
}

void ButtonAssignmentForm::Deletebutton_Click()
{
    ButtonAssignments store(ConfigDatabase::db());
    if (!store.remove(m_buttonindex)) {
        failed(QStringLiteral("Button %1 could not be deleted").arg(m_buttonindex), store.lastError());
        return;
    }
    // An empty QColor is passed for the deleted button's colour.
    if (m_services.buttons)
        m_services.buttons->setColour(m_buttonindex, QColor());
    if (m_services.GetButtonLabels)
        m_services.GetButtonLabels();
    accept();
}

void ButtonAssignmentForm::AreaCombo_Click()
{
    // There is nothing to load until an area is chosen.
    if (AreaCombo->currentIndex() < 0)
        return;
    // The area comes from the item data, not from the shown text.
    const int area = AreaCombo->currentData().toInt();
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).presetNames(area);
    PresetCombo->clear();
    NumberedList::fill(PresetCombo, 1, AreaPresetNames::LastPreset, names);
    PresetCombo->setCurrentIndex(-1);
}

void ButtonAssignmentForm::ColourLabel_Click()
{
    const QColor chosen = CommonDialogPositioningForm::pick(this, ColourLabel, m_picker);
    // m_colour changes only when the picked colour differs from the shown one, so picking the
    // shown colour keeps the stored value, such as ButtonFace, as it was.
    if (chosen != shownColour(m_colour, palette()))
        m_colour = qint64(chosen.red()) | (qint64(chosen.green()) << 8) | (qint64(chosen.blue()) << 16);
    showColour();
}

void ButtonAssignmentForm::showColour()
{
    QPalette p = ColourLabel->palette();
    p.setColor(QPalette::Window, shownColour(m_colour, palette()));
    ColourLabel->setPalette(p);
}

void ButtonAssignmentForm::enterbutton_Click()
{
    if (ButtonLabel1Textbox->text().isEmpty()) {
        MessageBox::information(NoLabel, this);
        return;
    }
    if (Macro1Combo->currentIndex() < 0) {
        MessageBox::information(NoMacro, this);
        return;
    }
    ButtonAssignments::Trigger trigger;
    // A rule needs both an area and a preset; otherwise a chosen custom code is the trigger, and
    // with neither the trigger stays empty.
    if (AreaCombo->currentIndex() >= 0 && PresetCombo->currentIndex() >= 0) {
        // Area and preset are taken as the number at the start of the shown text.
        trigger.area = NumberText::leadingInt(AreaCombo->currentText());
        trigger.preset = NumberText::leadingInt(PresetCombo->currentText());
    } else if (CustomCombo->currentIndex() >= 0) {
        trigger.customCode = CustomCombo->currentData().toLongLong();
    }
    ButtonAssignments store(ConfigDatabase::db());
    switch (store.addRule(m_buttonindex, trigger, ButtonLabel1Textbox->text(),
                          Macro1Combo->currentData().toLongLong(), m_colour)) {
    // Returns without refreshing; every other result rebuilds the grid, even a failed write.
    case ButtonAssignments::Write::NoTrigger:
        MessageBox::information(NoTrigger, this);
        return;
    case ButtonAssignments::Write::Duplicate:
        MessageBox::information(Duplicate, this);
        break;
    case ButtonAssignments::Write::Failed:
        failed(QStringLiteral("The line could not be stored"), store.lastError());
        break;
    case ButtonAssignments::Write::Done:
        break;
    }
    FillButtonRulesGrid();
}

void ButtonAssignmentForm::FillButtonRulesGrid()
{
    ButtonAssignments store(ConfigDatabase::db());
    const QList<ButtonAssignments::Rule> rules = store.rules(m_buttonindex);
    ButtonFlexGrid->setRowCount(0);
    for (const ButtonAssignments::Rule &rule : rules) {
        const int r = ButtonFlexGrid->rowCount();
        ButtonFlexGrid->insertRow(r);
        // The id goes into the hidden column so that a line can be deleted by it.
        ButtonFlexGrid->setItem(r, 0, new QTableWidgetItem(QString::number(rule.id)));
        auto *trigger = new QTableWidgetItem(rule.trigger);
        trigger->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        ButtonFlexGrid->setItem(r, 1, trigger);
        ButtonFlexGrid->setItem(r, 2, new QTableWidgetItem(rule.label));
        ButtonFlexGrid->setItem(r, 3, new QTableWidgetItem(rule.macro));
        auto *colour = new QTableWidgetItem;
        // Column 4 shows the rule's colour as the cell background.
        colour->setBackground(shownColour(rule.colour, palette()));
        ButtonFlexGrid->setItem(r, 4, colour);
    }
    // Selects the last line, so that the Delete key has a row to act on.
    if (!rules.isEmpty())
        ButtonFlexGrid->setCurrentCell(ButtonFlexGrid->rowCount() - 1, 4);
}

void ButtonAssignmentForm::failed(const QString &what, const QString &error)
{
    // Logs the failure to the monitor and tells the operator in a message box.
    m_services.addMonitorLine(QStringLiteral("ERROR ***"), what + QStringLiteral(": ") + error);
    MessageBox::information(what + QStringLiteral(". Nothing was changed.\r\n") + error, this);
}

bool ButtonAssignmentForm::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on the colour swatch opens the picker.
    if (watched == ColourLabel && event->type() == QEvent::MouseButtonRelease) {
        ColourLabel_Click();
        return true;
    }
    // Every key press on the grid ends here and rebuilds the grid; only Delete with a selected
    // line removes that rule, by the id in hidden column 0.
    if (watched == ButtonFlexGrid && event->type() == QEvent::KeyPress) {
        const int row = ButtonFlexGrid->currentRow();
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && row >= 0) {
            ButtonAssignments store(ConfigDatabase::db());
            if (!store.deleteRule(ButtonFlexGrid->item(row, 0)->text().toLongLong()))
                failed(QStringLiteral("The line could not be deleted"), store.lastError());
        }
        FillButtonRulesGrid();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
