/*
 * A settings page that edits a ClientSettings held by reference. Each widget's change handler
 * writes its field straight into the settings and emits edited. load does the reverse and fills
 * the widgets from the settings. Each logging switch enables or disables its own size box, reset
 * button and label. The reset buttons ask for confirmation, empty a log file through
 * LogHousekeeping under a wait cursor and report the result. A failure is also emitted through
 * failed.
 */
#include "loggingpage.h"

#include "clientsettings.h"
#include "loghousekeeping.h"
#include "messagebox.h"
#include "settingranges.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString LoggingPage::MonitorWarning = QStringLiteral(
    "You are about to delete all records in the Monitor Log. Before doing this, is is recommended "
    "that you back this file up if you haven't already");
const QString LoggingPage::SensorWarning = QStringLiteral(
    "You are about to delete all records in the Sensor Log. Before doing this, is is recommended "
    "that you back this file up if you haven't already");
const QString LoggingPage::Question = QStringLiteral("Are you sure you want to delete the log?");

namespace {

// Typing is capped at six characters, so the largest whole number that can be entered is 999999.
QLineEdit *sizeBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(6);
    box->setMaximumWidth(80);
    return box;
}

} // namespace

LoggingPage::LoggingPage(ClientSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings),
      EnableMonitorLogCheck(new QCheckBox(QStringLiteral("Enable Monitor Logging"))),
      monitorloglabel1(new QLabel(QStringLiteral("Max Log Size"))),
      MaxMonitorLogTextBox(sizeBox(QStringLiteral("MaxMonitorLogTextBox"))),
      ResetMonitorLogButton(new QPushButton(QStringLiteral("Reset Monitor Logging DB"))),
      LoadFromMonitorLogTextbox(sizeBox(QStringLiteral("LoadFromMonitorLogTextbox"))),
      EnableSensorLogCheck(new QCheckBox(QStringLiteral("Enable Sensor Logging"))),
      sensorloglabel1(new QLabel(QStringLiteral("Max Log Size"))),
      MaxSensorLogTextBox(sizeBox(QStringLiteral("MaxSensorLogTextBox"))),
      ResetSensorLogButton(new QPushButton(QStringLiteral("Reset Sensor Logging DB")))
{
    EnableMonitorLogCheck->setObjectName(QStringLiteral("EnableMonitorLogCheck"));
    monitorloglabel1->setObjectName(QStringLiteral("monitorloglabel1"));
    ResetMonitorLogButton->setObjectName(QStringLiteral("ResetMonitorLogButton"));
    EnableSensorLogCheck->setObjectName(QStringLiteral("EnableSensorLogCheck"));
    sensorloglabel1->setObjectName(QStringLiteral("sensorloglabel1"));
    ResetSensorLogButton->setObjectName(QStringLiteral("ResetSensorLogButton"));
    // With auto-default off, these buttons never become the default button, so pressing Enter in a
    // text box does not start a log reset.
    for (QPushButton *button : {ResetMonitorLogButton, ResetSensorLogButton})
        button->setAutoDefault(false);

    auto *frame = new QGroupBox(QStringLiteral("Database Logging"), this);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(EnableMonitorLogCheck, 0, 0, 1, 4);
    grid->addWidget(monitorloglabel1, 1, 0);
    grid->addWidget(MaxMonitorLogTextBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(" records"), frame), 1, 2);
    grid->addWidget(ResetMonitorLogButton, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("At Startup, load from MonitorLog"), frame), 2, 0);
    grid->addWidget(LoadFromMonitorLogTextbox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral(" records"), frame), 2, 2);
    grid->addWidget(EnableSensorLogCheck, 3, 0, 1, 4);
    grid->addWidget(sensorloglabel1, 4, 0);
    grid->addWidget(MaxSensorLogTextBox, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral(" recs"), frame), 4, 2);
    grid->addWidget(ResetSensorLogButton, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("All data is logged in MonitorLog.db and SensorLog.db"), frame),
                    5, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    auto *page = new QVBoxLayout(this);
    page->addWidget(frame);
    page->addStretch(1);

    // The settings field is written before edited is emitted, so listeners already see the new
    // value.
    connect(EnableMonitorLogCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.enableMonitorLog = on;
        EnableMonitorLogCheck_Click();
        emit edited();
    });
    connect(EnableSensorLogCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.enableSensorLog = on;
        EnableSensorLogCheck_Click();
        emit edited();
    });
    connect(MaxMonitorLogTextBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The text is stored exactly as typed; no range check is made here.
        m_settings.maxMonitorLogRecords = text;
        emit edited();
    });
    connect(MaxSensorLogTextBox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.maxSensorLogRecords = text;
        emit edited();
    });
    connect(LoadFromMonitorLogTextbox, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_settings.loadFromMonitorLog = text;
        emit edited();
    });
    // editingFinished fires on Enter or loss of focus, and only then is the rows box clamped.
    connect(LoadFromMonitorLogTextbox, &QLineEdit::editingFinished, this,
            &LoggingPage::LoadFromMonitorLogTextbox_LostFocus);
    connect(ResetMonitorLogButton, &QPushButton::clicked, this, &LoggingPage::ResetMonitorLogButton_Click);
    connect(ResetSensorLogButton, &QPushButton::clicked, this, &LoggingPage::ResetSensorLogButton_Click);
    // Brings the groups into line with the checkboxes as built; load repeats this after filling
    // them.
    EnableMonitorLogCheck_Click();
    EnableSensorLogCheck_Click();
}

void LoggingPage::load()
{
    // setChecked emits toggled only when the state changes, so the calls at the end are what keep
    // the groups matched. Text that differs from a box's current text comes back through
    // textChanged, so loading can emit edited.
    EnableMonitorLogCheck->setChecked(m_settings.enableMonitorLog);
    MaxMonitorLogTextBox->setText(m_settings.maxMonitorLogRecords);
    LoadFromMonitorLogTextbox->setText(m_settings.loadFromMonitorLog);
    EnableSensorLogCheck->setChecked(m_settings.enableSensorLog);
    MaxSensorLogTextBox->setText(m_settings.maxSensorLogRecords);
    EnableMonitorLogCheck_Click();
    EnableSensorLogCheck_Click();
}

void LoggingPage::EnableMonitorLogCheck_Click()
{
    const bool on = EnableMonitorLogCheck->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{MaxMonitorLogTextBox, ResetMonitorLogButton, monitorloglabel1})
        w->setEnabled(on);
}

void LoggingPage::EnableSensorLogCheck_Click()
{
    const bool on = EnableSensorLogCheck->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{MaxSensorLogTextBox, ResetSensorLogButton, sensorloglabel1})
        w->setEnabled(on);
}

void LoggingPage::LoadFromMonitorLogTextbox_LostFocus()
{
    // setText fires textChanged, so the clamped value also reaches the settings and emits edited.
    const QString clamped = SettingRanges::monitorRows(LoadFromMonitorLogTextbox->text());
    if (clamped != LoadFromMonitorLogTextbox->text())
        LoadFromMonitorLogTextbox->setText(clamped);
}

// empty is one of LogHousekeeping's reset functions; on failure it fills error with the message
// shown.
void LoggingPage::reset(const QString &warning, bool (*empty)(QString *), const QString &done)
{
    const QMessageBox::StandardButton answer =
        MessageBox::show(QMessageBox::Information, warning + QStringLiteral("\r\r") + Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this);
    if (answer != QMessageBox::Yes)
        return;
    // The wait cursor is restored before any message box opens, so the box shows the normal
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool emptied = empty(&error);
    QApplication::restoreOverrideCursor();
    // A failure is both emitted, for the monitor, and shown to the user.
    if (!emptied) {
        emit failed(error);
        MessageBox::critical(error, this);
        return;
    }
    MessageBox::critical(done, this);
}

void LoggingPage::ResetMonitorLogButton_Click()
{
    reset(MonitorWarning, &LogHousekeeping::resetMonitorLog,
          QStringLiteral("All records Deleted in Monitor Log file.."));
}

void LoggingPage::ResetSensorLogButton_Click()
{
    reset(SensorWarning, &LogHousekeeping::resetSensorLog,
          QStringLiteral("All records Deleted in Sensor Log file.."));
}
