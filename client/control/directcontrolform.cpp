/*
 * Builds the Direct Control window and drives presets and macros from its three editable lists.
 * Choosing an area sends a current-preset request and fills the preset list; a once-a-second timer
 * then reads that area's preset from the bus state into the status label. Go passes the chosen
 * area and preset to DirectControl and logs a monitor line, and the macro list reads, stores and
 * runs macros. Enter in a list is caught by the event filter, which picks a matching entry and
 * calls the same handler as a click.
 */
#include "directcontrolform.h"

#include "areapresetnames.h"
#include "busstate.h"
#include "configdatabase.h"
#include "directcontrol.h"
#include "macrolist.h"
#include "messagebox.h"
#include "numberedlist.h"
#include "numbertext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Origin of every monitor line this window writes, other than the error line for the enabled flag.
const QString Origin = QStringLiteral("Direct Control");

QComboBox *editableList(const QString &name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    // NoInsert keeps typed text from becoming an entry and no completer fills text in, so only the
    // Enter handling turns typing into a chosen entry.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);
    list->setMaxVisibleItems(20);
    return list;
}
} // namespace

DirectControlForm::DirectControlForm(const ControlServices &services, QWidget *parent)
    : QWidget(parent, Qt::Window), AreaCombo(editableList(QStringLiteral("AreaCombo"), this)),
      PresetCombo(editableList(QStringLiteral("PresetCombo"), this)),
      AreaPresetButton(new QPushButton(QStringLiteral("Go"), this)), AreaisinPresetLabel(new QLabel(this)),
      MacroCombo(editableList(QStringLiteral("MacroCombo"), this)),
      MacroButton(new QPushButton(QStringLiteral("Go"), this)),
      macroenabledcheck(new QCheckBox(QStringLiteral("enabled"), this)),
      viewbutton(new QPushButton(QStringLiteral("View Macros Running"), this)),
      exitbutton(new QPushButton(QStringLiteral("Exit"), this)), m_services(services)
{
    setObjectName(QStringLiteral("DirectControlForm"));
    setWindowTitle(Caption);
    AreaPresetButton->setObjectName(QStringLiteral("AreaPresetButton"));
    MacroButton->setObjectName(QStringLiteral("MacroButton"));
    AreaisinPresetLabel->setObjectName(QStringLiteral("AreaisinPresetLabel"));
    AreaisinPresetLabel->setMinimumHeight(34);
    AreaisinPresetLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *frame1 = new QGroupBox(QStringLiteral("Direct Area/Preset Control"), this);
    auto *grid1 = new QGridLayout(frame1);
    grid1->addWidget(new QLabel(QStringLiteral("Area")), 0, 0);
    grid1->addWidget(AreaCombo, 0, 1);
    grid1->addWidget(new QLabel(QStringLiteral("Preset")), 1, 0);
    grid1->addWidget(PresetCombo, 1, 1);
    grid1->addWidget(AreaPresetButton, 1, 2);
    grid1->addWidget(new QLabel(QStringLiteral("Status")), 2, 0, Qt::AlignTop);
    grid1->addWidget(AreaisinPresetLabel, 2, 1, 1, 2);
    grid1->setColumnStretch(1, 1);

    auto *frame2 = new QGroupBox(QStringLiteral("Directly Run this Macro"), this);
    auto *grid2 = new QGridLayout(frame2);
    grid2->addWidget(new QLabel(QStringLiteral("Macro")), 0, 0);
    grid2->addWidget(MacroCombo, 0, 1);
    grid2->addWidget(MacroButton, 0, 2);
    grid2->addWidget(macroenabledcheck, 1, 1);
    grid2->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(viewbutton);
    buttons->addStretch(1);
    buttons->addWidget(exitbutton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addLayout(buttons);
    // Twip sizes divided by 15: a fixed 360 by 320 pixel window.
    setFixedSize(5400 / 15, 4800 / 15);

    // activated fires only when the user picks an entry, not when code changes the index, so
    // UpdateControls and the preset refill trigger no requests.
    connect(AreaCombo, &QComboBox::activated, this, &DirectControlForm::AreaCombo_Click);
    connect(MacroCombo, &QComboBox::activated, this, &DirectControlForm::MacroCombo_Click);
    connect(AreaPresetButton, &QPushButton::clicked, this, &DirectControlForm::AreaPresetButton_Click);
    connect(MacroButton, &QPushButton::clicked, this, &DirectControlForm::MacroButton_Click);
    connect(macroenabledcheck, &QCheckBox::clicked, this, &DirectControlForm::macroenabledcheck_Click);
    connect(viewbutton, &QPushButton::clicked, this, [this] {
        if (m_services.showMacrosRunning)
            m_services.showMacrosRunning();
    });
    connect(exitbutton, &QPushButton::clicked, this, &QWidget::close);
    // Key presses reach an editable list itself (its text field is only handed them), so the
    // Enter handling sits on the list.
    for (QComboBox *list : {AreaCombo, PresetCombo, MacroCombo})
        list->installEventFilter(this);

    CheckPresetTimer.setInterval(1000);
    connect(&CheckPresetTimer, &QTimer::timeout, this, &DirectControlForm::CheckPresetTimer_Timer);
    CheckPresetTimer.start();
    UpdateControls();
}

void DirectControlForm::UpdateControls()
{
    // Every list and the status are emptied, so after a refresh nothing counts as chosen and the
    // timer leaves the status alone until the operator picks again.
    AreaCombo->clear();
    PresetCombo->clear();
    MacroCombo->clear();
    AreaisinPresetLabel->clear();
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).areaNames();
    // The area list is filled from 0; the preset list stays empty until an area is chosen.
    NumberedList::fill(AreaCombo, 0, AreaPresetNames::LastArea, names);
    MacroCombo->addItems(MacroList(ConfigDatabase::db()).names());
    for (QComboBox *list : {AreaCombo, PresetCombo, MacroCombo}) {
        list->setCurrentIndex(-1);
        list->clearEditText();
    }
}

int DirectControlForm::chosenEntry(const QComboBox *list)
{
    const int index = list->currentIndex();
    // An entry counts as chosen only while the edit text still equals its text: picking an entry
    // and then editing its text gives -1, and every handler then does nothing.
    return index >= 0 && list->currentText() == list->itemText(index) ? index : -1;
}

void DirectControlForm::AreaCombo_Click()
{
    if (chosenEntry(AreaCombo) < 0)
        return;
    const int area = AreaCombo->currentData().toInt();
    // Area 0 gets no bus request and an empty status; its preset names are still listed.
    if (area != 0) {
        m_services.directControl->AskforCurrentPreset(area);
        AreaisinPresetLabel->setText(QStringLiteral("...requesting"));
    }
    const QMap<int, QString> names = AreaPresetNames(ConfigDatabase::db()).presetNames(area);
    PresetCombo->clear();
    // Presets are listed from 1 and left unchosen, so Go does nothing until one is picked.
    NumberedList::fill(PresetCombo, 1, AreaPresetNames::LastPreset, names);
    PresetCombo->setCurrentIndex(-1);
    PresetCombo->clearEditText();
}

void DirectControlForm::CheckPresetTimer_Timer()
{
    if (chosenEntry(AreaCombo) < 0)
        return;
    const int area = AreaCombo->currentData().toInt();
    if (area == 0) {
        AreaisinPresetLabel->clear();
        return;
    }
    // The bus state is read, not asked: the answer to the request sent on choosing the area lands
    // there through the decoder, and 0 is taken as no answer yet.
    const int preset = m_services.state->AreaPreset(area);
    if (preset == 0) {
        AreaisinPresetLabel->setText(QStringLiteral("no response..."));
        return;
    }
    // E.g. area 3 in preset 2, with area name Hall and no preset name, gets a second line "Hall is
    // set to Preset 2"; without an area name only the first line shows.
    QString status = QStringLiteral("Area %1 is currently in preset %2\r\n").arg(area).arg(preset);
    const AreaPresetNames names(ConfigDatabase::db());
    const QString areaName = names.areaName(area);
    if (!areaName.isEmpty()) {
        const QString presetName = names.presetNames(area).value(preset);
        status += areaName + QStringLiteral(" is set to ") +
                  (presetName.isEmpty() ? QStringLiteral("Preset %1").arg(preset) : presetName);
    }
    AreaisinPresetLabel->setText(status);
}

void DirectControlForm::AreaPresetButton_Click()
{
    if (chosenEntry(AreaCombo) < 0 || chosenEntry(PresetCombo) < 0)
        return;
    const int area = AreaCombo->currentData().toInt();
    const int preset = PresetCombo->currentData().toInt();
    // The monitor line takes the leading number of each list's text, while the values sent come
    // from the entries' data.
    m_services.addMonitorLine(Origin, QStringLiteral("Direct Control issues Area/Preset"), {},
                              QString::number(NumberText::leadingInt(AreaCombo->currentText())),
                              QString::number(NumberText::leadingInt(PresetCombo->currentText())));
    m_services.directControl->GoAreaPreset(area, preset);
}

void DirectControlForm::MacroCombo_Click()
{
    if (chosenEntry(MacroCombo) < 0)
        return;
    // A macro whose flag cannot be read leaves the check box as it was.
    const auto enabled = MacroList(ConfigDatabase::db()).enabled(MacroCombo->currentText());
    if (enabled)
        macroenabledcheck->setChecked(*enabled);
}

void DirectControlForm::macroenabledcheck_Click()
{
    if (chosenEntry(MacroCombo) < 0)
        return;
    MacroList macros(ConfigDatabase::db());
    // A failure is reported only when it leaves error text; the box is then set back to the stored
    // flag, or to the opposite of the click when that cannot be read either.
    if (!macros.setEnabled(MacroCombo->currentText(), macroenabledcheck->isChecked()) &&
        !macros.lastError().isEmpty()) {
        const QString what =
            QStringLiteral("The enabled flag of macro %1 could not be stored").arg(MacroCombo->currentText());
        m_services.addMonitorLine(QStringLiteral("ERROR ***"),
                                  what + QStringLiteral(": ") + macros.lastError());
        MessageBox::information(what + QStringLiteral(".\r\n") + macros.lastError(), this);
        const auto stored = macros.enabled(MacroCombo->currentText());
        macroenabledcheck->setChecked(stored.value_or(!macroenabledcheck->isChecked()));
    }
}

void DirectControlForm::MacroButton_Click()
{
    if (chosenEntry(MacroCombo) < 0)
        return;
    const QString macro = MacroCombo->currentText();
    m_services.addMonitorLine(Origin, QStringLiteral("Direct Control issues Macro"), macro);
    // Without a runMacro service the line is still logged but nothing runs.
    if (m_services.runMacro)
        m_services.runMacro(macro);
}

bool DirectControlForm::enterPressed(QComboBox *list)
{
    const QString typed = list->currentText();
    if (typed.isEmpty())
        return false;
    // Case-sensitive prefix match in list order: the first entry beginning with the typed text
    // wins, so a later entry that matches the typed text exactly is not picked.
    for (int i = 0; i < list->count(); ++i) {
        if (!list->itemText(i).startsWith(typed, Qt::CaseSensitive))
            continue;
        list->setCurrentIndex(i);
        list->setEditText(list->itemText(i));
        return true;
    }
    return false;
}

bool DirectControlForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return or Enter on one of the three lists is handled here; everything else takes the
    // normal path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (watched != AreaCombo && watched != PresetCombo && watched != MacroCombo)
        return QWidget::eventFilter(watched, event);
    // Area: choose it and move on to the preset list. Preset: send at once. Macro: load its
    // enabled flag, then run it.
    if (watched == AreaCombo && enterPressed(AreaCombo)) {
        AreaCombo_Click();
        PresetCombo->setFocus();
    } else if (watched == PresetCombo && enterPressed(PresetCombo)) {
        AreaPresetButton_Click();
    } else if (watched == MacroCombo && enterPressed(MacroCombo)) {
        MacroCombo_Click();
        MacroButton_Click();
    }
    return true; // the Enter key itself is swallowed
}

void DirectControlForm::closeEvent(QCloseEvent *event)
{
    // Stops the poll; with WA_DeleteOnClose, as ControlWindows sets it, the form is deleted after
    // closing.
    CheckPresetTimer.stop();
    QWidget::closeEvent(event);
}
