/*
 * Edits the event triggers kept by m_table: each names an event, an area and preset or a custom
 * code to listen for, and the macro to run. Form_Load fills the lists from the table, choosing an
 * event shows its stored trigger, and OkButton_Click checks the choices and saves them. After a
 * save or delete the form is emptied and refilled, and triggersChanged tells listeners to reread
 * the triggers.
 */
#include "eventsform.h"

#include "messagebox.h"
#include "vantorelmodule.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// typed makes the box editable; NoInsert keeps typed text from ever being added to the list.
QComboBox *combo(const char *name, bool typed, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(typed);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(260);
    return box;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// An entry counts only when it is chosen from the list.
bool chosen(const QComboBox *box)
{
    // A typed text that matches no item leaves the index at -1, so it is not a choice.
    return box->currentIndex() >= 0;
}

} // namespace

EventsForm::EventsForm(const QSqlDatabase &db, QWidget *parent)
    : QWidget(parent, Qt::Window), eventcombo(combo("eventcombo", true, this)),
      AreaCombo(combo("AreaCombo", false, this)), PresetCombo(combo("PresetCombo", false, this)),
      CustomCodeCombo(combo("CustomCodeCombo", false, this)), MacroCombo(combo("MacroCombo", false, this)),
      NewButton(button(QStringLiteral("New"), "NewButton", this)),
      Deletebutton(button(QStringLiteral("Delete"), "Deletebutton", this)),
      OkButton(button(QStringLiteral("Ok"), "OkButton", this)),
      CancelButton(button(QStringLiteral("Cancel"), "CancelButton", this)), m_table(db)
{
    setObjectName(QStringLiteral("EventsForm"));
    setWindowTitle(QStringLiteral("Events"));

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Event Name"), this));
    nameRow->addWidget(eventcombo, 1);
    nameRow->addWidget(Deletebutton);
    nameRow->addWidget(NewButton);

    auto *Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(Frame1);
    const std::pair<const char *, QComboBox *> rows[] = {{"If I hear Area", AreaCombo},
                                                         {"has moved to this preset", PresetCombo},
                                                         {"or if I hear this Custom code", CustomCodeCombo},
                                                         {"Then run this macro", MacroCombo}};
    int r = 0;
    for (const auto &[caption, box] : rows) {
        grid->addWidget(new QLabel(QLatin1String(caption), Frame1), r, 0);
        grid->addWidget(box, r++, 1);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    // The filter catches focus leaving the typed name, so the name is cleaned as soon as the field
    // is left.
    eventcombo->lineEdit()->installEventFilter(this);
    // activated fires only on the user's choice, not on the index changes the form itself makes.
    connect(eventcombo, &QComboBox::activated, this, &EventsForm::eventcombo_Click);
    // currentIndexChanged fires for changes made in code too, so setting an area from a stored
    // trigger refills the presets before a preset is chosen, and clearing the area empties them.
    connect(AreaCombo, &QComboBox::currentIndexChanged, this, &EventsForm::AreaCombo_Click);
    connect(NewButton, &QPushButton::clicked, this, &EventsForm::NewButton_Click);
    connect(OkButton, &QPushButton::clicked, this, &EventsForm::OkButton_Click);
    connect(Deletebutton, &QPushButton::clicked, this, &EventsForm::Deletebutton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &EventsForm::CancelButton_Click);
    // Runs after the connections, so the index changes Form_Load makes already reach
    // AreaCombo_Click.
    Form_Load();
}

bool EventsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eventcombo->lineEdit() && event->type() == QEvent::FocusOut)
        eventcombo_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void EventsForm::Form_Load()
{
    // Adds to the lists without clearing them first: it relies on the empty combo boxes that the
    // constructor and emptyAll leave.
    for (const QString &name : m_table.eventNames())
        eventcombo->addItem(name);
    UpdateControls();
    // One item per area from 0 to 255, so an area's index is its number and a named area only has
    // its text changed. Example: area 7 named Lobby is shown at index 7 as "7  Lobby".
    for (int area = 0; area <= 255; ++area)
        AreaCombo->addItem(QString::number(area), area);
    for (const auto &[name, area] : m_table.areaNames()) {
        if (area >= 0 && area <= 255)
            AreaCombo->setItemText(area, QStringLiteral("%1  %2").arg(area).arg(name));
    }
    for (const auto &[name, id] : m_table.customCodes())
        CustomCodeCombo->addItem(name, id);
    // Adding to an empty box selects its first item, so each box is set back to no choice; for
    // AreaCombo this also empties the presets again.
    for (QComboBox *box : {eventcombo, AreaCombo, PresetCombo, CustomCodeCombo, MacroCombo})
        box->setCurrentIndex(-1);
    eventcombo->setEditText(QString());
}

void EventsForm::UpdateControls()
{
    MacroCombo->clear();
    for (const auto &[name, id] : m_table.macros())
        MacroCombo->addItem(name, id);
    MacroCombo->setCurrentIndex(-1);
}

void EventsForm::emptyAll()
{
    for (QComboBox *box : {eventcombo, AreaCombo, PresetCombo, CustomCodeCombo, MacroCombo})
        box->clear();
    eventcombo->setEditText(QString());
}

void EventsForm::AreaCombo_Click()
{
    PresetCombo->clear();
    if (!chosen(AreaCombo))
        return;
    // Presets 1 to 96 sit at index preset - 1; names for presets outside that range are skipped.
    for (int preset = 1; preset <= 96; ++preset)
        PresetCombo->addItem(QString::number(preset), preset);
    for (const auto &[name, preset] : m_table.presetNames(AreaCombo->currentData().toInt())) {
        if (preset >= 1 && preset <= 96)
            PresetCombo->setItemText(preset - 1, QStringLiteral("%1  %2").arg(preset).arg(name));
    }
    PresetCombo->setCurrentIndex(-1);
}

void EventsForm::eventcombo_Click()
{
    const QString name = eventcombo->currentText();
    // A typed name with no stored trigger changes nothing.
    const auto shown = m_table.find(name);
    if (!shown)
        return;
    // Every choice is cleared first, so nothing of the trigger shown before is saved with this one.
    for (QComboBox *box : {AreaCombo, PresetCombo, CustomCodeCombo, MacroCombo})
        box->setCurrentIndex(-1);
    if (shown->Area && *shown->Area >= 0 && *shown->Area <= 255) {
        // Setting the area refills PresetCombo first, so the preset index exists: area 3 with
        // preset 12 selects area index 3, then preset index 11.
        AreaCombo->setCurrentIndex(*shown->Area);
        PresetCombo->setCurrentIndex(*shown->Preset - 1);
    }
    if (!shown->CustomCodeName.isEmpty())
        CustomCodeCombo->setCurrentIndex(
            CustomCodeCombo->findText(shown->CustomCodeName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (!shown->Macro.isEmpty())
        MacroCombo->setCurrentIndex(
            MacroCombo->findText(shown->Macro, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void EventsForm::eventcombo_LostFocus()
{
    // Replaces the typed text only when cleaning changed it.
    const QString cleaned = VantorelModule::CleanName(eventcombo->currentText());
    if (cleaned != eventcombo->currentText())
        eventcombo->setEditText(cleaned);
}

void EventsForm::OkButton_Click()
{
    // Cleans the name here as well, so the saved name is the cleaned one even without a focus
    // change.
    eventcombo_LostFocus();
    const QString name = eventcombo->currentText();
    if (name.isEmpty()) {
        MessageBox::critical(QStringLiteral("You need to give the Event a name to save it by."), this);
        return;
    }
    const bool areaPreset = chosen(AreaCombo) && chosen(PresetCombo);
    // A macro is required together with a custom code, a full area and preset, or both; both are
    // saved when both are chosen.
    if (!chosen(MacroCombo) || (!chosen(CustomCodeCombo) && !areaPreset)) {
        MessageBox::critical(
            QStringLiteral("You need to select an Area, Preset and Macro before you can save this event"),
            this);
        return;
    }
    EventTriggerTable::Trigger trigger;
    trigger.EventName = name;
    if (areaPreset) {
        trigger.Area = AreaCombo->currentData().toInt();
        trigger.Preset = PresetCombo->currentData().toInt();
    }
    if (chosen(CustomCodeCombo))
        trigger.CustomCode_ID = CustomCodeCombo->currentData().toInt();
    trigger.Macro_ID = MacroCombo->currentData().toInt();
    if (!m_table.save(trigger)) {
        // The choices stay on the screen for another try.
        tellFailure(QStringLiteral("The event could not be saved"));
        return;
    }
    // Listeners hear of the change before the form is emptied and refilled with the new list.
    emit triggersChanged();
    emptyAll();
    Form_Load();
}

void EventsForm::Deletebutton_Click()
{
    eventcombo_LostFocus();
    const QString name = eventcombo->currentText();
    // Only a name of the list counts.
    const bool listed = eventcombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
    // An unlisted name deletes nothing, yet the form is still reset and triggersChanged still
    // sent.
    if (listed && !m_table.remove(name))
        tellFailure(QStringLiteral("The event could not be deleted"));
    emptyAll();
    Form_Load();
    emit triggersChanged();
}

void EventsForm::NewButton_Click()
{
    emptyAll();
    Form_Load();
}

void EventsForm::CancelButton_Click()
{
    close();
}

void EventsForm::tellFailure(const QString &what)
{
    // The same text goes to the monitor, marked as an error, and to a message box, with the
    // table's own reason appended.
    emit monitorLine(QStringLiteral("ERROR ***"), what + QStringLiteral(": ") + m_table.lastError());
    MessageBox::critical(what + QStringLiteral(": ") + m_table.lastError(), this);
}
