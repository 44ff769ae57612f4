/*
 * Builds the "Other Options" page and writes each change straight into the shared ClientSettings.
 * The five radio buttons pick the button version (4, 8, 12, 18 or 24), the check box sets button
 * editing, the line edit sets the project name, and the test button only re-emits its click as
 * testRequested(). load() copies the settings into the controls; the radio and check handlers also
 * run during load() when a control changes state, while the project name box is silenced there.
 * Each settings write is followed by edited(), and a name change also emits projectNameEdited().
 */
#include "otheroptionspage.h"

#include "clientsettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Creates a caption-labelled radio button with the fixed object name used to find it later.
QRadioButton *option(const QString &name, const QString &caption)
{
    auto *button = new QRadioButton(caption);
    button->setObjectName(name);
    return button;
}

} // namespace

OtherOptionsPage::OtherOptionsPage(ClientSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings),
      Set4ButtonVersionOption(
          option(QStringLiteral("Set4ButtonVersionOption"), QStringLiteral("4 Button Version"))),
      Set8ButtonVersionOption(
          option(QStringLiteral("Set8ButtonVersionOption"), QStringLiteral("8 Button Version (default)"))),
      Set12ButtonVersionOption(
          option(QStringLiteral("Set12ButtonVersionOption"), QStringLiteral("12 Button Version"))),
      Set18ButtonVersionOption(
          option(QStringLiteral("Set18ButtonVersionOption"), QStringLiteral("18 Button Version"))),
      Set24ButtonVersionOption(
          option(QStringLiteral("Set24ButtonVersionOption"), QStringLiteral("24 Button Version"))),
      editbuttonscheck(new QCheckBox(QStringLiteral("Ability to edit Buttons"))),
      ProjectNameTextBox(new QLineEdit), TestButton(new QPushButton(QStringLiteral("Test Areas 1-255")))
{
    editbuttonscheck->setObjectName(QStringLiteral("editbuttonscheck"));
    ProjectNameTextBox->setObjectName(QStringLiteral("ProjectNameTextBox"));
    TestButton->setObjectName(QStringLiteral("TestButton"));
    // Without auto-default, Enter in a dialog holding this page does not start the area test
    // sweep.
    TestButton->setAutoDefault(false);
    TestButton->setToolTip(
        QStringLiteral("Recalls preset 1 in areas 1 to 255, one area a second, through the bus link"));

    auto *buttons = new QGroupBox(QStringLiteral("Main Buttons"), this);
    auto *buttonsLayout = new QVBoxLayout(buttons);
    // The five buttons share the same group box, so Qt's auto-exclusion keeps exactly one checked
    // once one is set.
    for (QRadioButton *o : {Set4ButtonVersionOption, Set8ButtonVersionOption, Set12ButtonVersionOption,
                            Set18ButtonVersionOption, Set24ButtonVersionOption}) {
        buttonsLayout->addWidget(o);
        // toggled fires for the button losing the check as well; only the newly checked one acts,
        // so one choice gives one write and one edited().
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                layoutChosen();
        });
    }
    buttonsLayout->addWidget(editbuttonscheck);

    auto *project = new QGroupBox(QStringLiteral("Project"), this);
    auto *projectLayout = new QVBoxLayout(project);
    projectLayout->addWidget(new QLabel(QStringLiteral("The Project Name (optional)"), project));
    projectLayout->addWidget(ProjectNameTextBox);

    auto *test = new QGroupBox(QStringLiteral("Test"), this);
    auto *testLayout = new QVBoxLayout(test);
    testLayout->addWidget(TestButton, 0, Qt::AlignLeft);

    auto *page = new QVBoxLayout(this);
    page->addWidget(buttons);
    page->addWidget(project);
    page->addWidget(test);
    page->addStretch(1);

    // The value is written on every toggle, including one caused by load(), which then emits
    // edited() too.
    connect(editbuttonscheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.editButtons = on;
        emit edited();
    });
    connect(ProjectNameTextBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.projectName = text;
        emit projectNameEdited(text);
    });
    connect(TestButton, &QPushButton::clicked, this, &OtherOptionsPage::testRequested);
}

void OtherOptionsPage::load()
{
    // Values other than 4, 12, 18 and 24 show the 8-button option; e.g. a stored 16 checks that
    // option, whose toggle runs layoutChosen() and writes 8 back, unless 8 was already checked.
    switch (m_settings.buttonVersion) {
    case 4:
        Set4ButtonVersionOption->setChecked(true);
        break;
    case 12:
        Set12ButtonVersionOption->setChecked(true);
        break;
    case 18:
        Set18ButtonVersionOption->setChecked(true);
        break;
    case 24:
        Set24ButtonVersionOption->setChecked(true);
        break;
    default:
        Set8ButtonVersionOption->setChecked(true);
        break;
    }
    editbuttonscheck->setChecked(m_settings.editButtons);
    // The stored name is shown as it is; only a change by the operator writes it.
    const QSignalBlocker quiet(ProjectNameTextBox);
    ProjectNameTextBox->setText(m_settings.projectName);
}

// Reads the checked radio button and stores its count; when none is checked, nothing is written
// and edited() is not emitted.
void OtherOptionsPage::layoutChosen()
{
    const std::pair<QRadioButton *, int> choices[] = {{Set4ButtonVersionOption, 4},
                                                      {Set8ButtonVersionOption, 8},
                                                      {Set12ButtonVersionOption, 12},
                                                      {Set18ButtonVersionOption, 18},
                                                      {Set24ButtonVersionOption, 24}};
    for (const auto &[button, count] : choices) {
        if (button->isChecked()) {
            m_settings.buttonVersion = count;
            emit edited();
            return;
        }
    }
}
