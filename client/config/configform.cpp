/*
 * Hosts the configuration dialog: thirteen pages in a tab widget whose tab bar is hidden and
 * replaced by a list, plus two disabled placeholder tabs, all under a stacked password frame that
 * must be passed before any page or OK is enabled. showConfig loads every page from the shared
 * ClientSettings once per opening, and most check boxes write back into those settings as they
 * change. OK hands the edited comms and passwords to ConfigSaver and asks for a restart; Cancel,
 * Escape or closing reload the stored settings over the edits. Errors go to the monitor window, or
 * to the warning log when there is none.
 */
#include "configform.h"

#include "settingsvalue.h"

#include "arcacheimport.h"
#include "areanamespage.h"
#include "arearightsfile.h"
#include "checkspage.h"
#include "clientsettings.h"
#include "commspage.h"
#include "configdatabase.h"
#include "configpassword.h"
#include "configsaver.h"
#include "getallipaddress.h"
#include "ipquad.h"
#include "loggingpage.h"
#include "loghousekeeping.h"
#include "mainmenus.h"
#include "messagebox.h"
#include "monitorlistviewform.h"
#include "otheroptionspage.h"
#include "passwordframe.h"
#include "passwordspage.h"
#include "serialportprobe.h"
#include "settingranges.h"
#include "settingsfile.h"
#include "settingswriter.h"
#include "sitefolder.h"
#include "spreadsheetimport.h"
#include "sunrisepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Switch = ClientSettings::Switch;

// Ties a check box's object name and caption to the ClientSettings switch it shows.
struct SwitchBox
{
    const char *name;
    const char *caption;
    Switch sw;
};

// The "Menu Items" page (0 to 14) and the "Macro Components" page (15 to 23).
const SwitchBox SwitchBoxes[] = {
    {"AreaNamesCheck", "Area Names", Switch::AreaNames},
    {"Lightlevelscheck", "Light Level Settings", Switch::LightLevels},
    {"EventsCheck", "Events", Switch::Events},
    {"SchedulerCheck", "Scheduler", Switch::Scheduler},
    {"emailCheck", "E-Mail", Switch::Email},
    {"CustomCodeCheck", "Custom Code", Switch::CustomCode},
    {"DDECheck", "DDE Ability", Switch::DdeAbility},
    {"PrismelCheck", "Prismel Control", Switch::Prismel},
    {"RollcallCheck", "Rollcall", Switch::RollCall},
    {"MacrosCheck", "Macros", Switch::Macros},
    {"DirectControlCheck", "Direct Control", Switch::DirectControl},
    {"PlanCheck", "Plan", Switch::Plan},
    {"MonitorCheck", "Monitor", Switch::Monitor},
    {"SensorLogCheck", "Sensor Log", Switch::SensorLog},
    {"MacrosRunningCheck", "Macros Running", Switch::MacrosRunning},
    {"MacroCorvessaCheck", "Corvessa", Switch::MacroCorvessa},
    {"MacroCorvessaChannelsCheck", "Corvessa Channels", Switch::MacroCorvessaChannels},
    {"MacroWAVFilesCheck", "Media Playback", Switch::MacroWavFiles},
    {"MacroCustomCodesCheck", "Custom Codes", Switch::MacroCustomCodes},
    {"MacroEmailCheck", "E-Mail", Switch::MacroEmail},
    {"MacroRunMacrosCheck", "Run Macros", Switch::MacroRunMacros},
    {"MacroCancelMacrosCheck", "Cancel Macros", Switch::MacroCancelMacros},
    {"MacroPrismelCheck", "Prismel Control", Switch::MacroPrismel},
    {"MacroRollCallCheck", "RollCall Devices", Switch::MacroRollCall},
};

// Help text shown under the SMS check box on the SMS page.
const QString SmsHelp = QStringLiteral(
    "With SMS control on, Vantorel opens its SMS window at start-up and answers text messages sent to the "
    "GSM modem. One message is one command:\n"
    "  area name, preset name - recalls that preset in that area\n"
    "  area name, ? - replies with the preset the area is in\n"
    "  macro name - runs that macro\n"
    "  rooms? or areas? - replies with the list of rooms\n"
    "  macros? - replies with the list of macros\n"
    "Names are matched without regard to letter case; anything else is answered \"Invalid Command\".\n"
    "The switch takes effect when Vantorel is next started.");

const QString WatchDogNotice =
    QStringLiteral("Changes to Watchdog setting will only come into effect when Vantorel is restarted");

QPushButton *dialogButton(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // In a dialog, push buttons are auto-default unless told otherwise, which lets Enter in a text
    // box press them; this turns that off.
    button->setAutoDefault(false);
    return button;
}

} // namespace

const QString ConfigForm::Caption = QStringLiteral("Configuration Settings");

ConfigForm::ConfigForm(ClientSettings &settings, AreaRightsFile &rights, MainMenus *menus, QWidget *owner)
    : QDialog(owner), m_settings(settings), m_rights(rights), m_menus(menus),
      m_housekeeping(new LogHousekeeping(settings, this)), ConfigSSTab(new QTabWidget),
      m_pageList(new QListWidget), PWDFrame(new PasswordFrame),
      OkButton(dialogButton(QStringLiteral("Ok"), QStringLiteral("OkButton"))),
      CancelButton(dialogButton(QStringLiteral("Cancel"), QStringLiteral("CancelButton")))
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(Caption);
    // Modeless, so the main window stays usable while the dialog is open.
    setModal(false);
    ConfigSSTab->setObjectName(QStringLiteral("ConfigSSTab"));
    // The tab bar is hidden; the list on the left selects the pages instead, one item per tab in
    // the same order.
    ConfigSSTab->tabBar()->hide();
    m_pageList->setObjectName(QStringLiteral("ConfigSSTabList"));
    m_pageList->setSpacing(2);
    buildPages();
    for (int i = 0; i < ConfigSSTab->count(); ++i) {
        auto *item = new QListWidgetItem(ConfigSSTab->tabText(i), m_pageList);
        // The disabled placeholder tabs get disabled list items, so they cannot be chosen.
        if (!ConfigSSTab->isTabEnabled(i))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    // The list is as wide as its widest caption plus both frame edges and 8 pixels.
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 2 * m_pageList->frameWidth() + 8);
    m_pageList->setCurrentRow(0);
    // Both directions are linked; each signal fires only on a real change, so setting the same row
    // back does not loop.
    connect(m_pageList, &QListWidget::currentRowChanged, ConfigSSTab, &QTabWidget::setCurrentIndex);
    connect(ConfigSSTab, &QTabWidget::currentChanged, m_pageList,
            [this](int index) { m_pageList->setCurrentRow(index); });

    auto *tabs = new QWidget;
    auto *tabsLayout = new QHBoxLayout(tabs);
    tabsLayout->setContentsMargins(0, 0, 0, 0);
    tabsLayout->addWidget(m_pageList);
    tabsLayout->addWidget(ConfigSSTab, 1);
    auto *pages = new QWidget;
    auto *stack = new QStackedLayout(pages);
    // StackAll keeps the pages visible under the password frame, which lock raises on top.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(tabs);
    stack->addWidget(PWDFrame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    connect(OkButton, &QPushButton::clicked, this, &ConfigForm::OkButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &ConfigForm::CancelButton_Click);
    connect(PWDFrame, &PasswordFrame::okClicked, this, &ConfigForm::PWDokButton_Click);
    connect(PWDFrame, &PasswordFrame::cancelClicked, this, &ConfigForm::CancelButton_Click);
    connect(m_housekeeping, &LogHousekeeping::failed, this,
            [this](const QString &message) { monitorLine(QStringLiteral("ERROR ***"), message); });
    // When a sweep ends, the test button is enabled again only if a sender is still set.
    connect(&m_sweep, &AreaTestSweep::finished, this,
            [this] { m_otherOptions->testButton()->setEnabled(m_sweep.canSend()); });
    // The dialog starts locked, and only a passed password check unlocks it.
    lock();
}

ConfigForm::~ConfigForm() = default;

ChecksPage *ConfigForm::switchesPage(const QString &frame, int first, int last, int rowsPerColumn)
{
    // With 8 rows per column the 15 menu boxes fall into columns of 8 and 7; with 9, the 9 macro
    // boxes fit in one column.
    auto *page = new ChecksPage(frame, rowsPerColumn);
    for (int i = first; i <= last; ++i) {
        const SwitchBox &box = SwitchBoxes[i];
        // The switch is copied into both lambdas, so each box keeps its own switch after the loop
        // moves on.
        const Switch sw = box.sw;
        page->addCheck(
            QString::fromLatin1(box.name), QString::fromLatin1(box.caption),
            [this, sw] { return m_settings.isOn(sw); },
            [this, sw](bool on) {
                m_settings.setOn(sw, on);
                // The DDE switch loads or unloads the DDE server window at once.
                if (sw == Switch::DdeAbility)
                    emit ddeServerWanted(on);
            });
    }
    connect(page, &ChecksPage::edited, this, &ConfigForm::settingsEdited);
    return page;
}

void ConfigForm::buildPages()
{
    // These are indices 0 to 14 and 15 to 23 of SwitchBoxes, so reordering that table moves boxes
    // between the pages.
    m_menuItems = switchesPage(QStringLiteral("Menu Items Available"), 0, 14, 8);
    m_macroComponents = switchesPage(QStringLiteral("Macro components Available"), 15, 23, 9);
    m_sunrise = new SunrisePage(m_settings);
    m_passwords = new PasswordsPage;
    m_logging = new LoggingPage(m_settings);
    m_otherOptions = new OtherOptionsPage(m_settings);
    m_comms = new CommsPage(m_settings);
    m_areaNames = new AreaNamesPage(m_rights);

    m_energy = new ChecksPage(QStringLiteral("Energy Usage Reporting"));
    m_energy->addCheck(
        QStringLiteral("ActivateEnergyUsageCheck"), QStringLiteral("Activate Energy Usage Reporting"),
        [this] { return m_settings.enableEnergyUsage; },
        [this](bool on) { m_settings.enableEnergyUsage = on; });
    // The lamp windows come with the energy reporting; their buttons wait for them.
    for (const auto &[name, caption] : {std::pair{"LampsonChannelsButton", "Add Lamps to Area/Channels"},
                                        std::pair{"LampTypesButton", "Add/Edit LampTypes"}}) {
        QPushButton *button = dialogButton(QString::fromLatin1(caption), QString::fromLatin1(name));
        button->setEnabled(false);
        m_energy->addWidget(button);
    }

    m_lightLevels = new ChecksPage(QStringLiteral("Light Level Settings"));
    m_lightLevels->addCheck(
        QStringLiteral("SaveLevelsCheck"), QStringLiteral("User can Save Levels to Presets"),
        [this] { return m_settings.userCanSaveLevels; },
        [this](bool on) { m_settings.userCanSaveLevels = on; });
    m_lightLevels->addCheck(
        QStringLiteral("SeekChannelsCheck"), QStringLiteral("User can Seek Channel Levels for an Area"),
        [this] { return m_settings.userCanSeekChannels; },
        [this](bool on) { m_settings.userCanSeekChannels = on; });

    m_planview = new ChecksPage(QStringLiteral("Planview"));
    m_planview->addCheck(
        QStringLiteral("PlanviewEditCheck"), QStringLiteral("Do not allow Planview Icons to be edited"),
        [this] { return m_settings.lockPlanview; },
        [this](bool on) {
            m_settings.lockPlanview = on;
            // Besides going into the shared settings, the switch is stored at once through
            // storeUserSwitch; the watchdog and SMS boxes do the same.
            storeUserSwitch(QStringLiteral("LockPlanview"), on);
        });

    m_startup = new ChecksPage(QStringLiteral("Startup/Shutdown"));
    m_watchDogCheck = m_startup->addCheck(
        QStringLiteral("WatchDogCheck"), QStringLiteral("Use WatchDog (NT,2000, XP only)"),
        [this] { return m_settings.useWatchDog; },
        [this](bool on) {
            m_settings.useWatchDog = on;
            storeUserSwitch(QStringLiteral("useWatchDog"), on);
        });
    // Watched for mouse releases, so eventFilter can warn that this switch acts only after a
    // restart.
    m_watchDogCheck->installEventFilter(this);
    m_startup->addCheck(
        QStringLiteral("DoNotAllowShutDownCheck"), QStringLiteral("Do NOT allow Vantorel to be Shutdown"),
        [this] { return m_settings.doNotAllowShutdown; },
        [this](bool on) { m_settings.doNotAllowShutdown = on; });

    m_sms = new ChecksPage(QStringLiteral("SMS Comms"));
    m_sms->addCheck(
        QStringLiteral("EnableSMSCheckbox"), QStringLiteral("Enable SMS Control"),
        [this] { return m_settings.enableSms; },
        [this](bool on) {
            m_settings.enableSms = on;
            storeUserSwitch(QStringLiteral("EnableSMS"), on);
        });
    m_sms->addText(SmsHelp);
    // Who may command the building by SMS; stored at once, read by the SMS gateway at every message.
    auto *allowedNumbers = new QLineEdit(m_sms);
    allowedNumbers->setObjectName(QStringLiteral("SMSAllowedNumbersTextBox"));
    allowedNumbers->setPlaceholderText(QStringLiteral("+447700900123, +447700900456"));
    allowedNumbers->setMinimumWidth(420);
    // Read from the same store the box writes to, so the box shows what was last stored.
    allowedNumbers->setText(SettingsValue::text(QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")),
                                                QStringLiteral("Client/SMSAllowedNumbers")));
    connect(allowedNumbers, &QLineEdit::editingFinished, this, [this, allowedNumbers] {
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        QString error;
        // Stored on each finished edit; a failure reaches only the monitor, and the box keeps its
        // text.
        if (!SettingsFile::write(store, {{QStringLiteral("Client/SMSAllowedNumbers"), allowedNumbers->text()}},
                                 &error))
            monitorLine(QStringLiteral("ERROR ***"), QStringLiteral("The allowed numbers could not be stored: ") + error);
    });
    m_sms->addText(
        QStringLiteral("Phone numbers allowed to send commands (separated by commas; none: no one):"));
    m_sms->addWidget(allowedNumbers);

    // This order is the list order and the tab index order that the list selects by.
    const std::pair<QWidget *, QString> tabs[] = {
        {m_menuItems, QStringLiteral("Menu Items")},
        {m_macroComponents, QStringLiteral("Macro Components")},
        {m_sunrise, QStringLiteral("Sunrise/Sunset")},
        {m_passwords, QStringLiteral("Passwords")},
        {m_logging, QStringLiteral("Database Logging")},
        {m_otherOptions, QStringLiteral("Other Options")},
        {m_energy, QStringLiteral("Energy Usage Reporting")},
        {m_lightLevels, QStringLiteral("Light Level Settings")},
        {m_comms, QStringLiteral("Comms")},
        {m_planview, QStringLiteral("Planview")},
        {m_startup, QStringLiteral("Startup/Shutdown")},
        {m_areaNames, QStringLiteral("Area/Channel Names")},
        {m_sms, QStringLiteral("SMS Comms")},
    };
    for (const auto &[page, caption] : tabs)
        ConfigSSTab->addTab(page, caption);
    // Two disabled placeholder tabs follow the thirteen pages, at indices 13 and 14.
    for (int i = 0; i < 2; ++i)
        ConfigSSTab->setTabEnabled(
            ConfigSSTab->addTab(new QWidget, QStringLiteral("reserved for future use")), false);

    // The two switch pages were linked in switchesPage; these are the other check-box pages.
    for (ChecksPage *page : {m_energy, m_lightLevels, m_planview, m_startup, m_sms})
        connect(page, &ChecksPage::edited, this, &ConfigForm::settingsEdited);
    connect(m_sunrise, &SunrisePage::edited, this, &ConfigForm::settingsEdited);
    connect(m_logging, &LoggingPage::edited, this, &ConfigForm::settingsEdited);
    connect(m_logging, &LoggingPage::failed, this,
            [this](const QString &message) { monitorLine(QStringLiteral("ERROR ***"), message); });
    connect(m_otherOptions, &OtherOptionsPage::edited, this, &ConfigForm::settingsEdited);
    connect(m_otherOptions, &OtherOptionsPage::projectNameEdited, this, &ConfigForm::projectNameEdited);
    connect(m_otherOptions, &OtherOptionsPage::testRequested, this, &ConfigForm::TestButton_Click);
    // The test button stays disabled until setSender gives the sweep a send path.
    m_otherOptions->testButton()->setEnabled(false);
    connect(m_comms, &CommsPage::settingsEdited, this, &ConfigForm::settingsEdited);
    connect(m_comms, &CommsPage::releaseRateChanged, this, &ConfigForm::releaseRateChanged);
    connect(m_comms, &CommsPage::invalidServerAddress, this,
            [this](QString text) { CheckValidIPQuad(text); });
    connect(m_areaNames, &AreaNamesPage::failed, this,
            [this](const QString &message) { monitorLine(QStringLiteral("ERROR ***"), message); });
    connect(m_areaNames, &AreaNamesPage::arcacheImportRequested, this,
            &ConfigForm::ImportArcacheButton_Click);
    connect(m_areaNames, &AreaNamesPage::spreadsheetImportRequested, this, &ConfigForm::ImportButton_Click);
}

void ConfigForm::setSender(std::function<void(const QByteArray &packet)> send)
{
    m_sweep.setSender(std::move(send));
    // Enabled only with a sender and no sweep running, so a sweep in progress cannot be started
    // again.
    m_otherOptions->testButton()->setEnabled(m_sweep.canSend() && !m_sweep.isRunning());
}

// ---------------------------------------------------------------------------------------------
// Loading and the lock

void ConfigForm::Form_Load()
{
    // False while loading and set only at the very end; showConfig and unload both test it.
    ConfigFormLoaded = false;
    // The link options are disabled while their boxes are filled and enabled again once the comms
    // page is loaded.
    m_comms->setModeChoiceEnabled(false);
    m_localIPList = GetAllIPAddress::GetIPAddresses(QHostInfo::localHostName());
    // Every load locks the dialog again and clears the password page, so each opening asks for the
    // password.
    lock();
    m_passwords->clear();

    // Each page's load sets its boxes from m_settings; a box whose state changes runs its setter,
    // which writes the same value back.
    m_otherOptions->load();
    for (ChecksPage *page : {m_menuItems, m_macroComponents, m_energy, m_lightLevels, m_startup})
        page->load();
    m_logging->load();
    m_sunrise->load();
    // A stored release rate is the outbox interval again, even one outside the suggested range.
    if (m_settings.timeZoneFromSystem)
        emit releaseRateChanged(SettingRanges::releaseRateInterval(m_settings.releaseRate));

    // Applies the loaded switches to the menus before the area names and comms pages are filled.
    SetPermissions();
    m_areaNames->load();

    CommsSettings comms;
    QString error;
    // A failed read is logged, and the page still shows the values CommsSettings starts with.
    if (!comms.load(ConfigDatabase::db(), &error))
        monitorLine(QStringLiteral("ERROR ***"), error);
    // The probe learns which port the live link holds, when a callback for it is set, before it
    // lists the ports.
    m_portProbe.setLivePort(m_livePort ? m_livePort() : QString());
    m_portProbe.setPortNames(m_settings.serialPortNames);
    m_comms->load(comms, m_localIPList, m_portProbe.probe());
    m_comms->setModeChoiceEnabled(true);

    // The Planview and SMS boxes load last; their setters store a changed switch through
    // storeUserSwitch, and writeBackUserSwitches then stores any switch that is still missing.
    m_planview->load();
    m_sms->load();
    writeBackUserSwitches();
    ConfigFormLoaded = true;
}

void ConfigForm::writeBackUserSwitches()
{
    // A PC without the values gets the ones in force stored, as the boxes' reactions would.
    const std::pair<QString, bool> switches[] = {{QStringLiteral("EnableSMS"), m_settings.enableSms},
                                                 {QStringLiteral("useWatchDog"), m_settings.useWatchDog},
                                                 {QStringLiteral("LockPlanview"), m_settings.lockPlanview}};
    for (const auto &[key, on] : switches) {
        if (!SettingsWriter::hasUserSwitch(key))
            storeUserSwitch(key, on);
    }
}

void ConfigForm::storeUserSwitch(const QString &key, bool on)
{
    QString error;
    // A failure is only reported to the monitor; the in-memory switch keeps its new value.
    if (!SettingsWriter::saveUserSwitch(key, on, &error))
        monitorLine(QStringLiteral("ERROR ***"), QStringLiteral("The switch %1 could not be stored: %2").arg(key, error));
}

bool ConfigForm::isLocked() const
{
    // The lock has no flag of its own: it is read from whether the pages are enabled.
    return !ConfigSSTab->isEnabled();
}

void ConfigForm::lock()
{
    PWDFrame->show();
    PWDFrame->raise();
    ConfigSSTab->setEnabled(false);
    m_pageList->setEnabled(false);
    OkButton->setEnabled(false);
    // The password box is emptied so that an earlier entry never stays behind a relock.
    PWDFrame->passwordBox()->clear();
    PWDFrame->passwordBox()->setFocus();
}

void ConfigForm::unlock()
{
    PWDFrame->hide();
    ConfigSSTab->setEnabled(true);
    m_pageList->setEnabled(true);
    m_pageList->setFocus();
    OkButton->setEnabled(true);
}

void ConfigForm::showConfig()
{
    // Loads only when not loaded yet; after Cancel the flag is false, so the next opening reloads
    // and locks again.
    if (!ConfigFormLoaded)
        Form_Load();
    show();
    raise();
    activateWindow();
    if (isLocked())
        PWDFrame->passwordBox()->setFocus();
}

void ConfigForm::PWDokButton_Click()
{
    // Checked against the database each time OK is pressed in the frame.
    const ConfigPassword::Check check =
        ConfigPassword::check(ConfigDatabase::db(), PWDFrame->passwordBox()->text());
    switch (check.outcome) {
    case ConfigPassword::Outcome::Unlocked:
        // An accepted password that comes with a problem still unlocks; the problem is only logged
        // as a warning.
        if (!check.problem.isEmpty())
            monitorLine(QStringLiteral("Warning **"), check.problem);
        unlock();
        return;
    case ConfigPassword::Outcome::Refused:
        MessageBox::critical(ConfigPassword::IncorrectMessage, this);
        break;
    case ConfigPassword::Outcome::Failed:
        monitorLine(QStringLiteral("ERROR ***"), check.problem);
        MessageBox::critical(check.problem, this);
        break;
    }
    // Refused and failed checks both empty the box and give it the focus for another try.
    PWDFrame->passwordBox()->clear();
    PWDFrame->passwordBox()->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Closing

void ConfigForm::CancelButton_Click()
{
    unload();
}

void ConfigForm::reject()
{
    // Escape lands here; unload hides the dialog itself in place of QDialog's own reject.
    unload();
}

void ConfigForm::closeEvent(QCloseEvent *event)
{
    // The close is accepted and handled like Cancel.
    event->accept();
    unload();
}

void ConfigForm::unload()
{
    hide();
    // After a save, or when nothing was loaded, the settings are left as they are.
    if (m_saved || !ConfigFormLoaded)
        return;
    // Cleared so that the next showConfig loads the pages again.
    ConfigFormLoaded = false;
    // What was not stored is gone: the next reader finds the stored settings again.
    if (!ConfigDatabase::db().isOpen())
        return;
    ClientSettings stored;
    QString error;
    // The general settings are read first, then the Comms row; if either read fails, the error is
    // logged and the in-memory settings keep the edits.
    if (!stored.load(ConfigDatabase::db(), &error) || !stored.loadComms(ConfigDatabase::db(), &error)) {
        monitorLine(QStringLiteral("ERROR ***"), error);
        return;
    }
    stored.loadUserSwitches();
    // The whole shared object is replaced, which also undoes the switches the boxes set as they
    // changed.
    m_settings = stored;
    if (m_settings.timeZoneFromSystem)
        emit releaseRateChanged(SettingRanges::releaseRateInterval(m_settings.releaseRate));
    emit settingsReloaded();
}

void ConfigForm::OkButton_Click()
{
    // Only the passwords, the comms and the local address go into the request; the other pages
    // have already written into m_settings.
    ConfigSaver::Request request;
    request.newPassword = m_passwords->newPassword();
    request.confirmPassword = m_passwords->confirmation();
    request.comms = m_comms->edited();
    request.localIp = m_comms->localIp();
    ConfigSaver::Hooks hooks;
    hooks.setPermissions = [this] { SetPermissions(); };
    hooks.getCommsMethod = m_getCommsMethod;
    hooks.boxParent = this;

    // Disabled during the save so OK cannot be pressed twice; enabled again on any outcome other
    // than Saved.
    setEnabled(false);
    const ConfigSaver::Outcome outcome = ConfigSaver::save(ConfigDatabase::db(), m_settings, request, hooks);
    if (outcome != ConfigSaver::Outcome::Saved) {
        // Only a Failed outcome is logged, with the text MessageBox::MessageText returns; any
        // other unsaved outcome just gives the dialog back.
        if (outcome == ConfigSaver::Outcome::Failed)
            monitorLine(QStringLiteral("ERROR ***"), MessageBox::MessageText());
        setEnabled(true);
        return;
    }
    // Set so that a later unload does not reload the stored settings over what was just saved.
    m_saved = true;
    // The operator has just pressed OK: the client closes once the box is read. The dialog's work is
    // done, so it goes first: left up (and disabled), it could stand in front of the box, which
    // opens over the window the dialog belonged to.
    hide();
    MessageBox::show(QMessageBox::Information, ConfigSaver::RestartMessage, QMessageBox::Ok, QMessageBox::Ok,
                     this);
    emit restartRequested();
}

// ---------------------------------------------------------------------------------------------
// Reactions

void ConfigForm::SetPermissions()
{
    // Without menus, only permissionsApplied is emitted.
    if (m_menus)
        m_menus->applyPermissions(m_settings);
    emit permissionsApplied();
}

void ConfigForm::CheckValidIPQuad(QString &address)
{
    const IpQuad::Result result = IpQuad::check(address);
    if (!result.valid)
        MessageBox::information(IpQuad::InvalidMessage, this);
    // The address is replaced by the normalised form IpQuad returns, whether it is valid or not.
    address = result.normalised;
}

void ConfigForm::projectNameEdited(const QString &name)
{
    QString error;
    if (!SettingsWriter::saveProjectName(ConfigDatabase::db(), name, &error))
        monitorLine(QStringLiteral("ERROR ***"), error);
    // The caption changes even when storing the name fails; the failure is logged.
    emit captionChanged(QStringLiteral("Vantorel - ") + name);
}

bool ConfigForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release over the watchdog box shows the notice; the event still goes on, so the
    // box toggles as usual.
    if (watched == m_watchDogCheck && event->type() == QEvent::MouseButtonRelease)
        MessageBox::information(WatchDogNotice, this);
    return QDialog::eventFilter(watched, event);
}

void ConfigForm::TestButton_Click()
{
    // Guards against a missing sender and a second sweep; the confirmation box defaults to No.
    if (!m_sweep.canSend() || m_sweep.isRunning())
        return;
    if (MessageBox::show(QMessageBox::Information, AreaTestSweep::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    // The button stays disabled until the sweep's finished signal.
    m_otherOptions->testButton()->setEnabled(false);
    m_sweep.start();
}

void ConfigForm::ImportArcacheButton_Click()
{
    // The import runs synchronously; the wait cursor is removed before any message box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ArcacheImport import(ConfigDatabase::db(), SiteFolder::path(QStringLiteral("Arcache")));
    const ArcacheImport::Result result = import.run(m_areaNames->importOptions());
    QApplication::restoreOverrideCursor();
    // A missing file gives a critical box only; otherwise a failure is also logged, and the result
    // message is shown either way.
    if (result.missingFile) {
        MessageBox::critical(result.message, this);
    } else {
        if (!result.ok)
            monitorLine(QStringLiteral("ERROR ***"), result.message);
        MessageBox::information(result.message, this);
    }
}

void ConfigForm::ImportButton_Click()
{
    if (MessageBox::show(QMessageBox::Information, SpreadsheetImport::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    auto *button = findChild<QPushButton *>(QStringLiteral("ImportButton"));
    // Disabled while the import runs and enabled again afterwards, whatever the result.
    button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SpreadsheetImport import(ConfigDatabase::db(), SiteFolder::root());
    const SpreadsheetImport::Result result = import.run();
    QApplication::restoreOverrideCursor();
    button->setEnabled(true);
    if (!result.ok)
        monitorLine(QStringLiteral("ERROR ***"), result.message);
    MessageBox::information(result.message, this);
}

void ConfigForm::monitorLine(const QString &origin, const QString &text)
{
    // Without a monitor window the text goes to the Qt warning log, without its origin.
    if (m_monitor)
        m_monitor->addEvent(origin, text);
    else
        qWarning("%s", qPrintable(text));
}
