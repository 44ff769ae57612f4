/*
 * Builds and runs the client's main window. The constructor creates the subsystems (monitor, macro
 * runtime, bus and server links, heartbeat, watchdog, schedules, SMS gateway, macro editor,
 * gateways, control and plan-view windows) and wires them together through callbacks and signals,
 * most of them ending at the bus link. Form_Load runs the 33 start-up steps while the splash
 * window shows progress. Closing goes through closeFor and closeEvent: Form_QueryUnload applies
 * the shutdown lock and stores the window's place, then Form_Unload runs the 17 shutdown steps,
 * the last of which emits ended. The flags m_loading, m_unloading and m_ended keep these paths
 * apart.
 */
#include "vantorel.h"

#include "aboutform.h"
#include "buslink.h"
#include "busywait.h"
#include "clock.h"
#include "configdatabase.h"
#include "configform.h"
#include "controlwindows.h"
#include "datetext.h"
#include "debugform.h"
#include "devices.h"
#include "drawnpictures.h"
#include "gatewayswiring.h"
#include "heartbeat.h"
#include "helpcontentsform.h"
#include "macroeditor.h"
#include "macroform.h"
#include "macroruntime.h"
#include "mainbuttonpanel.h"
#include "mainmenus.h"
#include "messagebox.h"
#include "monitorhistory.h"
#include "monitorlistviewform.h"
#include "pcwatchdog.h"
#include "planviewwindows.h"
#include "programversion.h"
#include "schedulegroupsform.h"
#include "schedulerunner.h"
#include "schedulingwindows.h"
#include "serverlink.h"
#include "serverstatuswidget.h"
#include "settingsfile.h"
#include "sitefolder.h"
#include "smsgateway.h"
#include "smsmodemports.h"
#include "threadsform.h"
#include "titleform.h"
#include "traypanel.h"
#include "windowclosedhook.h"
#include "windowcorner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>

using ShutdownSequence::CloseReason;
using Step = StepSequence::Step;

namespace {
// Base window title; start-up step 32 appends the project name to it.
const QString Caption = QStringLiteral("Vantorel");

// Lets pending events run and returns true, so a step's action can end with it.
bool letEventsRun()
{
    BusyWait::letEventsRun();
    return true;
}
} // namespace

// Takes ownership of the splash window, which stays up until start-up step 25 resets it. The
// maintenance warnings are kept until step 13 writes them to the monitor. StartedAt is set here
// and set again at step 30.
Vantorel::Vantorel(std::unique_ptr<TitleForm> splash, QStringList maintenanceWarnings, QWidget *parent)
    : QMainWindow(parent), m_splash(std::move(splash)), m_monitor(std::make_unique<MonitorListViewForm>()),
      m_macros(std::make_unique<MacroRuntime>()), m_buttonPanel(new MainButtonPanel(m_macros->buttons())),
      m_heartBeat(new HeartBeat(this)), m_busLink(new BusLink(this)), m_serverLink(new ServerLink(this)),
      m_pcWatchDog(new PcWatchDog(this)),
      m_directControl([this](const QByteArray &packet) { sendRS232(packet); }),
      versionlabel(new QLabel(this)), m_maintenanceWarnings(std::move(maintenanceWarnings)),
      StartedAt(Clock::now())
{
    setObjectName(QStringLiteral("Vantorel"));
    setWindowTitle(Caption);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Room for the picture beside the buttons in every layout: the window grows to it.
    picture->setPixmap(DrawnPictures::splash(QSize(240, 105)));
    picture->setMinimumSize(240, 105);
    picture->setAlignment(Qt::AlignCenter);
    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    // The button panel keeps its own size at the top left; the stretch of 1 gives all spare width
    // to the picture.
    centralLayout->addWidget(m_buttonPanel, 0, Qt::AlignTop | Qt::AlignLeft);
    centralLayout->addWidget(picture, 1);
    setCentralWidget(central);
    // Everything wireMacroRuntime uses (the macro runtime, the button panel and the bus link's
    // decoder) already exists from the initialiser list.
    wireMacroRuntime();

    versionlabel->setObjectName(QStringLiteral("versionlabel"));
    statusBar()->addWidget(new ServerStatusWidget(m_serverLink, this));
    statusBar()->addPermanentWidget(versionlabel);
    // buildMenus creates m_menus, m_config and the gateways. The control and plan-view windows,
    // Devices, the scheduling windows and the macro editor below all take m_menus, so it must run
    // before them.
    buildMenus();
    resize(720, 480);

    connect(m_heartBeat, &HeartBeat::lives, this,
            [this] { m_monitor->addEvent(QStringLiteral("HeartBeat"), QStringLiteral("Vantorel Lives")); });
    m_heartBeat->start();
    wireBusLink();
    wireServerLink();
    connect(m_pcWatchDog, &PcWatchDog::monitorEvent, m_monitor.get(), &MonitorListViewForm::addEvent);
    // wirePlanView's callbacks call into m_controlWindows, which this call creates.
    wireControlWindows();
    wirePlanView();
    m_devices = new Devices({this, m_menus, m_busLink, m_macros.get(), monitorSink()}, this);

    // Schedules are run in the machine's own time zone, and scheduled macros go through RunMacro.
    m_scheduleRunner = new ScheduleRunner(QTimeZone::systemTimeZone(), this);
    connect(m_scheduleRunner, &ScheduleRunner::monitorLine, m_monitor.get(), &MonitorListViewForm::addEvent);
    m_scheduleRunner->setRunMacro([this](const QString &name) { RunMacro(name); });
    m_schedulingWindows = new SchedulingWindows(&ConfigDatabase::db, *m_scheduleRunner, this);
    m_schedulingWindows->connectMenus(*m_menus);
    connect(m_schedulingWindows, &SchedulingWindows::monitorLine, m_monitor.get(),
            &MonitorListViewForm::addEvent);
    // After a trigger edit the runtime reloads both its area/preset and its custom-code trigger
    // tables, so the change applies without a restart.
    connect(m_schedulingWindows, &SchedulingWindows::triggersChanged, this, [this] {
        m_macros->GetAreaPresetEvents();
        m_macros->GetCustomCodeEvents();
    });
    m_sms = new SmsGateway(
        {&ConfigDatabase::db, [this](int area) { return m_busLink->state().AreaPreset(area); },
         [this](int area, int preset) { m_directControl.GoAreaPreset(area, preset); },
         [this](const QString &name) { RunMacro(name); }},
        [this] {
            // Asked again at each call, so the candidate list is built from the current configured
            // port names and the port the bus link has open at that moment.
            return SmsModemPorts::candidates(m_settings.serialPortNames, m_busLink->serial().devicePath());
        },
        this);
    connect(m_sms, &SmsGateway::monitorLine, m_monitor.get(), &MonitorListViewForm::addEvent);

    // The editor gets a settings getter rather than the settings, so every read sees the current
    // m_settings. It can also show the running macros, reload today's schedule and send packets
    // through this window.
    m_macroEditor =
        new MacroEditor({this, m_menus, m_macros.get(), m_monitor.get(),
                         [this]() -> const ClientSettings & { return m_settings; },
                         [this] { showMacrosRunning(); }, [this] { m_scheduleRunner->LoadTodaysSchedule(); },
                         &m_busLink->decoder(), [this](const QByteArray &packet) { sendRS232(packet); }},
                        this);
    // The direct-control window and the button dialog list the macros the editor changes.
    connect(m_macroEditor, &MacroEditor::macroListChanged, m_controlWindows, &ControlWindows::UpdateControls);
    // The schedule editor's "<create a new macro>" opens the macro editor on a new macro and
    // refills its lists when that window closes.
    m_schedulingWindows->setNewMacroEditor([this](QWidget *, std::function<void()> closed) {
        WindowClosedHook::install(m_macroEditor->openOnNewMacro(), std::move(closed));
    });

    // The desktop session ending closes the client like SIGTERM: no question, no shutdown lock.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this] { m_sessionEnding = true; });

    // The steps capture this, but none runs until Form_Load calls m_startup.run().
    m_startup.setSteps(startupSteps());
    m_startup.setSplash([this](const QString &text) { setSplashText(text); });
    m_startup.setWait([this](int ms) { Waitfor(ms); });
    // A termination that arrives during loading sets m_stopRequested, and the run ends before the
    // next step.
    m_startup.setStopCheck([this] { return m_stopRequested; });
    m_shutdown.setSteps(shutdownSteps());
    // The shutdown has no splash and no stop check, and every one of its actions returns true, so
    // once Form_Unload starts it, it runs through step 17.
    m_shutdown.setWait([this](int ms) { Waitfor(ms); });
}

// The explicit deletes run in the body, before the members are destroyed and before QObject
// deletes its remaining children; this fixes the order of these objects.
Vantorel::~Vantorel()
{
    // The subsystems' windows read the bus link, the macro runtime and the monitor: they go
    // first, newest first, while all of those still stand.
    delete m_gateways;
    delete m_macroEditor;
    delete m_sms;
    delete m_schedulingWindows;
    delete m_devices;
    delete m_planViewWindows;
    delete m_controlWindows;
    // The name goes with ConfigDatabase::close once the windows holding the connection are gone.
    if (!m_ended)
        ConfigDatabase::closeConnection();
}

void Vantorel::buildMenus()
{
    m_menus = new MainMenus(this, QIcon(DrawnPictures::logo(64)));
    m_config = new ConfigForm(m_settings, m_areaRights, m_menus, this);
    m_config->setMonitor(m_monitor.get());
    m_config->setSender([this](const QByteArray &packet) { sendRS232(packet); });
    m_config->setGetCommsMethod([this] { GetCommsMethod(); });
    m_config->setLivePort([this] { return m_busLink->serial().devicePath(); });
    connect(m_config, &ConfigForm::releaseRateChanged, &m_busLink->serial(), &SerialPortLink::setReleaseRate);
    m_menus->connectItem(QStringLiteral("Config"), [this] { showConfig(); });
    m_menus->connectItem(QStringLiteral("Exit"), [this] { Exit_Click(); });
    m_menus->connectItem(QStringLiteral("Monitor"), [this] { showMonitor(); });
    // The monitor opens both from its menu item and from a toolbar key.
    m_menus->connectToolbarKey(QStringLiteral("Monitor"), [this] { showMonitor(); });
    m_menus->connectItem(QStringLiteral("ScheduleGroups"), [this] { showScheduleGroups(); });
    m_menus->connectItem(QStringLiteral("MacrosRunning"), [this] { showMacrosRunning(); });
    m_menus->connectItem(QStringLiteral("About"), [this] { showAbout(); });
    m_menus->connectItem(QStringLiteral("Contents"), [this] { showHelp(); });
    // F1 opens the help from any window of the client. The action belongs to the window too: a
    // shortcut only works while a widget showing it is visible, and the 4-button layout hides
    // the Help menu.
    action(QStringLiteral("Contents"))->setShortcut(QKeySequence::HelpContents);
    action(QStringLiteral("Contents"))->setShortcutContext(Qt::ApplicationShortcut);
    addAction(action(QStringLiteral("Contents")));

    // Logging follows the settings each time they are edited or reloaded; loadSettings sets it
    // once at start-up.
    const auto followLogging = [this] { m_monitor->setLoggingEnabled(m_settings.monitorLoggingOn()); };
    connect(m_config, &ConfigForm::settingsEdited, this, followLogging);
    connect(m_config, &ConfigForm::settingsReloaded, this, followLogging);
    connect(m_config, &ConfigForm::captionChanged, this, &QWidget::setWindowTitle);
    // A restart lifts the shutdown lock first, so Form_QueryUnload lets the close through whatever
    // the reason.
    connect(m_config, &ConfigForm::restartRequested, this, [this] {
        setCloseAllowed(true);
        closeFor(CloseReason::ProgramCode);
    });
    // Wired here because the gateways take m_menus and m_config, both made just above.
    wireGateways();
}

void Vantorel::wireGateways()
{
    GatewaysWiring::Services s;
    s.window = this;
    s.menus = m_menus;
    s.config = m_config;
    s.settings = &m_settings;
    // The gateways get the database's connection name, not an open handle.
    s.mainDb = ConfigDatabase::ConnectionName;
    s.goAreaPreset = [this](int area, int preset) { m_directControl.GoAreaPreset(area, preset); };
    s.askCurrentPreset = [this](int area) { m_directControl.AskforCurrentPreset(area); };
    s.runMacro = [this](const QString &name) { RunMacro(name); };
    s.areaPreset = [this](int area) { return m_busLink->state().AreaPreset(area); };
    s.channelLevel = [this](int area, int channel) { return m_busLink->state().ChannelLevel(area, channel); };
    s.sendChannelAtLevel = [this](int area, int channelByte, int level, int fade) {
        SendChannelAtLevel(area, channelByte, level, fade);
    };
    s.beep = &QApplication::beep;
    s.monitor = monitorSink();
    m_gateways = new GatewaysWiring(std::move(s), this);
    // Presets heard on the bus and area statuses learned from the server both reach the gateways
    // through the same slot.
    connect(&m_busLink->decoder(), &ReceiveDecoder::presetHeard, m_gateways, &GatewaysWiring::presetHeard);
    connect(m_serverLink, &ServerLink::areaStatusHeard, m_gateways, &GatewaysWiring::presetHeard);
}

// Looks the action up by object name in the menus; m_menus must already exist, so only after
// buildMenus has made it.
QAction *Vantorel::action(const QString &objectName) const
{
    return m_menus->action(objectName);
}

void Vantorel::showConfig()
{
    m_config->showConfig();
}

// Each call opens a new help window, parented to the main window.
void Vantorel::showHelp()
{
    auto *help = new HelpContentsForm(this);
    help->show();
}

// Returns a callable that unpacks a MonitorLine into MonitorAdditem's arguments. It captures this,
// so it may only be called while the window lives.
MonitorSink Vantorel::monitorSink()
{
    return [this](const MonitorLine &l) {
        m_monitor->MonitorAdditem(l.origin, l.hexstring, l.macro, l.timeDateStamp, l.comments, l.area,
                                  l.preset, l.channel, l.channelLevel);
    };
}

void Vantorel::wireBusLink()
{
    m_busLink->setMonitorSink(monitorSink());
    // The bus goes on while its messages are up: they inform, they never wait for a click.
    m_busLink->setCriticalMessage(
        [this](const QString &text) { MessageBox::notify(QMessageBox::Critical, text, this); });
    m_busLink->setWait([this](int ms) { Waitfor(ms); });
    m_busLink->setLetEventsRun(&BusyWait::letEventsRun);
    m_busLink->setBeep(&QApplication::beep);
    // Blocked areas come from the area-rights file that start-up step 6 loads.
    m_busLink->setAreaBlocked([this](int area) { return m_areaRights.AreaBlocked(area); });
    // The tag is read at every call, so the value set in shutdown step 6 takes effect at once.
    m_busLink->decoder().setSessionTag([this] { return SessionTag; });
    m_busLink->decoder().setSensorLogging([this] { return m_settings.enableSensorLog; });
    // The monitor asks the bus link for the inbox count each time it needs the number.
    m_monitor->setInboxCounter([this] { return m_busLink->inboxCount(); });
    QLabel *outboxLabel = m_monitor->numberOfMessagesLabel();
    connect(&m_busLink->serial(), &SerialPortLink::outboxLengthShown, outboxLabel,
            [outboxLabel](int length) { outboxLabel->setText(QString::number(length)); });
    // The lookups hold a reference to the bus link's name tables, so they are valid only while the
    // bus link lives.
    const NameTables &names = m_busLink->names();
    m_monitor->writer().setNameLookup({[&names](int a) { return names.areaName(a); },
                                       [&names](int a, int p) { return names.presetName(a, p); },
                                       [&names](int a, int c) { return names.channelName(a, c); }});
}

void Vantorel::wireServerLink()
{
    // In network mode the bus link hands its packets to the server link, and lines the server
    // receives are appended to the bus link's inbox.
    m_busLink->setNetworkSender([this](const QByteArray &packet) { m_serverLink->sendRS232(packet); });
    m_serverLink->setInbox([this](const QString &line) { m_busLink->appendInboxLine(line); });
    m_serverLink->setCriticalBox(
        [this](const QString &text) { MessageBox::notify(QMessageBox::Critical, text, this); });
    connect(m_serverLink, &ServerLink::monitorEvent, m_monitor.get(), &MonitorListViewForm::addEvent);
    connect(m_serverLink, &ServerLink::areaStatusHeard, this, [this](int area, int preset) {
        // Stored in the bus state, so later AreaPreset reads return the learned preset.
        m_busLink->state().setAreaPreset(area, preset);
        // A learned area status updates the multi-state buttons as a heard recall does.
        m_macros->onButtonStateCheck(area, preset, QString());
    });
}

void Vantorel::wireControlWindows()
{
    ControlServices services;
    services.send = [this](const QByteArray &packet) { sendRS232(packet); };
    // sendNewest goes straight to the bus link and does not pass through sendRS232.
    services.sendNewest = [this](const QByteArray &packet) { m_busLink->sendNewest(packet); };
    services.state = &m_busLink->state();
    services.decoder = &m_busLink->decoder();
    services.directControl = &m_directControl;
    services.settings = &m_settings;
    services.monitor = monitorSink();
    services.runMacro = [this](const QString &name) { RunMacro(name); };
    services.showMacrosRunning = [this] { showMacrosRunning(); };
    services.reloadNames = [this] { GetAreaPresetNames(); };
    services.wait = [this](int ms) { Waitfor(ms); };
    services.owner = this;
    services.buttons = &m_macros->buttons();
    services.GetButtonLabels = [this] { m_macros->GetButtonLabels(); };
    services.GetButtonChanges = [this] { m_macros->GetButtonChanges(); };
    m_controlWindows = new ControlWindows(services, m_menus, this);
    connect(m_buttonPanel, &MainButtonPanel::rightClicked, m_controlWindows,
            &ControlWindows::RightMouseonButton);
}

void Vantorel::wirePlanView()
{
    PlanViewServices s;
    s.areaPreset = [this](int area) { return m_busLink->state().AreaPreset(area); };
    s.askCurrentPreset = [this](int area) { m_directControl.AskforCurrentPreset(area); };
    s.isIndicatorArea = [this](int area) { return m_macros->indicatorAreas().contains(area); };
    s.getIndicatorChanges = [this] { m_macros->GetIndicatorChanges(); };
    // Read at each call, so a changed lockPlanview setting applies without rebuilding the windows.
    s.locked = [this] { return m_settings.lockPlanview; };
    s.showFloatingPresets = [this](int area, qint64 id, const QPoint &at, QWidget *over) {
        m_controlWindows->showFloatingPresets(area, id, at, over);
    };
    s.showLightLevels = [this](int area) { m_controlWindows->showLightLevels(area); };
    s.monitor = [this](const QString &origin, const QString &comment) {
        m_monitor->addEvent(origin, comment);
    };
    m_planViewWindows = new PlanViewWindows(std::move(s), m_menus, this);
    // Like the gateways, the plan view hears presets both from the bus decoder and from the
    // server's area statuses.
    connect(&m_busLink->decoder(), &ReceiveDecoder::presetHeard, m_planViewWindows,
            &PlanViewWindows::presetHeard);
    connect(m_serverLink, &ServerLink::areaStatusHeard, m_planViewWindows, &PlanViewWindows::presetHeard);
    connect(m_macros.get(), &MacroRuntime::planViewRequested, m_planViewWindows,
            &PlanViewWindows::NavigatePlanView);
}

// Every packet this window sends goes through the bus link; GetCommsMethod tells it whether the
// link runs in network mode.
void Vantorel::sendRS232(const QByteArray &packet)
{
    m_busLink->sendRS232(packet);
}

void Vantorel::SendCustomCode(const QString &code)
{
    m_busLink->SendCustomCode(code);
}

void Vantorel::SendChannelAtLevel(int area, int channelByte, int level, int fade)
{
    m_busLink->SendChannelAtLevel(area, channelByte, level, fade);
}

void Vantorel::GetCommsMethod()
{
    QString error;
    // When the comms settings cannot be read, an ERROR line goes to the monitor and neither link
    // is opened.
    if (!m_settings.loadComms(ConfigDatabase::db(), &error)) {
        m_monitor->addEvent(QStringLiteral("ERROR ***"), error + QStringLiteral(" - no bus link is opened"));
        return;
    }
    // The mode is set on the bus link before either link is opened.
    m_busLink->setNetworkMode(m_settings.useTcp);
    if (m_settings.useTcp) {
        // DefaultLocalIP must already be set, as start-up step 14 does just before calling this.
        m_serverLink->openNetwork({m_settings.primaryServerHost, m_settings.secondaryServerHost,
                                   m_settings.localBindIP, DefaultLocalIP});
    } else {
        // Serial mode puts the server link in serial mode, then opens the port from the serial
        // settings.
        m_serverLink->serialMode();
        m_busLink->GetCommsMethod(m_settings.serialSettings());
    }
}

void Vantorel::GetAreaPresetNames()
{
    // A names window closed by the shutdown after the database has gone has nothing to follow.
    if (!ConfigDatabase::db().isOpen())
        return;
    QString error;
    // A failure is only logged to the monitor; the caller, a start-up step among them, carries on.
    if (!m_busLink->names().GetAreaPresetNames(&error))
        m_monitor->addEvent(QStringLiteral("ERROR ***"), error);
}

// These three name lookups hand the work to the bus link's name tables.
QString Vantorel::AreaString(int area) const
{
    return m_busLink->names().AreaString(area);
}

QString Vantorel::PresetString(int area, int preset) const
{
    return m_busLink->names().PresetString(area, preset);
}

QString Vantorel::ChannelString(int area, int channel) const
{
    return m_busLink->names().ChannelString(area, channel);
}

// Raising and activating brings a monitor that is hidden or behind other windows to the front.
void Vantorel::showMonitor()
{
    m_monitor->show();
    m_monitor->raise();
    m_monitor->activateWindow();
}

void Vantorel::showAbout()
{
    // Modal without a nested event loop, so that a shutdown can take it down at any time.
    auto *about = new AboutForm(this);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
}

void Vantorel::showScheduleGroups()
{
    // Made once and reused while it exists; WA_DeleteOnClose deletes the form when it is closed.
    if (!m_scheduleGroups) {
        m_scheduleGroups = new ScheduleGroupsForm(ConfigDatabase::db(), this);
        m_scheduleGroups->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_scheduleGroups->show();
    m_scheduleGroups->raise();
    m_scheduleGroups->activateWindow();
}

void Vantorel::wireMacroRuntime()
{
    MacroRuntime &macros = *m_macros;
    // The runtime gets the connection name and file path of the configuration database, not an
    // open handle.
    macros.setDatabase(ConfigDatabase::ConnectionName, ConfigDatabase::path());
    macros.setMonitor(monitorSink());
    macros.setPacketSender([this](const QByteArray &packet) { sendRS232(packet); });
    macros.setEnergyUsageCheck([this] { return m_settings.enableEnergyUsage; });
    macros.setAreaPresetSource([this](int area) { return m_busLink->state().AreaPreset(area); });
    macros.setAskCurrentPreset([this](int area) { m_directControl.AskforCurrentPreset(area); });
    // The refresh program is expected in the same folder as the client's executable.
    macros.dispatcher().setRefreshProgram(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/vantorelrefreshproject"));
    // "System Restart" closes the client despite the shutdown lock, once the tick has ended.
    macros.dispatcher().setCloseClient([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                setCloseAllowed(true);
                closeFor(CloseReason::ProgramCode);
            },
            Qt::QueuedConnection);
    });
    connect(m_buttonPanel, &MainButtonPanel::clicked, this, &Vantorel::Command1_Click);
    // The receive decoder asks the runtime about every line it decodes.
    ReceiveDecoder &decoder = m_busLink->decoder();
    connect(&decoder, &ReceiveDecoder::presetHeard, &macros, &MacroRuntime::onPresetHeard);
    connect(&decoder, &ReceiveDecoder::buttonStateCheck, &macros, &MacroRuntime::onButtonStateCheck);
    connect(&decoder, &ReceiveDecoder::areaPresetTriggerCheck, &macros,
            &MacroRuntime::onAreaPresetTriggerCheck);
    connect(&decoder, &ReceiveDecoder::customCodeCheck, &macros, &MacroRuntime::onCustomCodeCheck);
}

void Vantorel::RunMacro(const QString &name)
{
    m_macros->RunMacro(name);
}

void Vantorel::CancelThisMacro(const QString &name)
{
    m_macros->CancelThisMacro(name);
}

void Vantorel::CancelAllMacros()
{
    m_macros->CancelAllMacros();
}

void Vantorel::Command1_Click(int index)
{
    // Command1_Click returns false for a button with no starting macro; the warning then informs
    // without blocking the bus.
    if (!m_macros->Command1_Click(index))
        MessageBox::notify(QMessageBox::Warning,
                           QStringLiteral("you have not assigned a starting macro to this button"), this);
}

void Vantorel::showMacrosRunning()
{
    // Made on first use, with no parent, owned by the unique_ptr and kept for later calls.
    if (!m_threadsForm)
        m_threadsForm = std::make_unique<ThreadsForm>(*m_macros);
    m_threadsForm->show();
    m_threadsForm->raise();
    m_threadsForm->activateWindow();
}

void Vantorel::Waitfor(int ms)
{
    // Every wait of the window, those of both step sequences and of the bus link, goes through
    // BusyWait::Waitfor.
    BusyWait::Waitfor(ms);
}

void Vantorel::setSplashText(const QString &text)
{
    // Does nothing once start-up step 25 has reset the splash.
    if (m_splash)
        m_splash->setProgressText(text);
}

// ---------------------------------------------------------------------------------------------
// Start-up

Vantorel::LoadResult Vantorel::Form_Load()
{
    // While m_loading is set, requestTermination only sets the stop flag instead of closing the
    // window.
    m_loading = true;
    const StepSequence::Outcome outcome = m_startup.run();
    m_loading = false;
    switch (outcome) {
    case StepSequence::Outcome::Completed:
        return LoadResult::Loaded;
    case StepSequence::Outcome::Stopped:
        return LoadResult::Stopped;
    case StepSequence::Outcome::Failed:
        // A failed step falls out of the switch to Failed; m_startup.lastStep() tells which step
        // it was.
        break;
    }
    return LoadResult::Failed;
}

QList<Step> Vantorel::startupSteps()
{
    // Milliseconds waited after each "Loading..." splash text, in steps 14 to 23.
    const int wait = 20;
    // Steps without an action belong to parts of the client that are not built yet; each keeps
    // its place, splash text and wait so that its part can fill it in here.
    return {
        {1,
         QStringLiteral("Build the toolbar"),
         {},
         0,
         [this] {
             m_menus->buildToolbar();
             return true;
         }},
        {2, QStringLiteral("Load the right-click catchers of the main buttons"), {}, 0, {}},
        {3,
         QStringLiteral("Set DbPath"),
         {},
         0,
         [this] {
             // DbPath is set before step 4 opens the database.
             DbPath = ConfigDatabase::path();
             return true;
         }},
        {4,
         QStringLiteral("Open the configuration database"),
         {},
         0,
         [this] { return openConfigDatabase(); }},
        // ConfigDatabase::openAndUpgrade (step 4) has brought the schema up to date; here the
        // operator hears what it could not do (another program holding the file, for one).
        {5,
         QStringLiteral("Bring the database up to date"),
         {},
         0,
         [this] {
             // Kept so that step 13 also writes them to the monitor as warnings.
             m_upgradeNotices = ConfigDatabase::upgradeNotices();
             for (const QString &notice : std::as_const(m_upgradeNotices))
                 MessageBox::notify(QMessageBox::Critical, notice, this);
             return true;
         }},
        {6,
         QStringLiteral("Read the area-rights file"),
         {},
         0,
         [this] {
             m_areaRights.load();
             return true;
         }},
        {7,
         QStringLiteral("Repaint the splash window"),
         {},
         0,
         [this] {
             if (m_splash)
                 m_splash->repaint();
             // letEventsRun lets the repaint and other pending events through before the next
             // step.
             return letEventsRun();
         }},
        {8,
         QStringLiteral("Show the version"),
         {},
         0,
         [this] {
             versionlabel->setText(ProgramVersion::text());
             return true;
         }},
        {9,
         QStringLiteral("Set every channel level to no level heard"),
         {},
         0,
         [this] {
             m_busLink->state().resetChannelLevels();
             return letEventsRun();
         }},
        {10,
         QStringLiteral("Load the mini-panel menu items"),
         {},
         0,
         [this] {
             m_menus->tray()->loadMinibuttons();
             return true;
         }},
        {11,
         QStringLiteral("Load the settings"),
         {},
         0,
         [this] {
             // Must come before the history reload (step 12) and the comms (step 14), both of
             // which read m_settings.
             loadSettings();
             // The splash shows the configured maximum of reloaded rows as text from the settings.
             setSplashText(QStringLiteral("Loading...MonitorLog (") + m_settings.loadFromMonitorLog +
                           QStringLiteral(" max rec)"));
             return true;
         }},
        {12,
         QStringLiteral("LoadMonitorHistory"),
         {},
         0,
         [this] {
             // With no splash the progress callbacks stay empty; otherwise they drive the splash's
             // bar.
             MonitorHistory::Progress progress;
             if (m_splash) {
                 QProgressBar *bar = m_splash->LoadMonitorLogProgressBar;
                 progress.show = [bar](bool visible) { bar->setVisible(visible); };
                 progress.set = [bar](int percent) { bar->setValue(percent); };
             }
             // The row count comes from the settings loaded in step 11.
             MonitorHistory::LoadMonitorHistory(*m_monitor, m_settings.monitorRowsReloaded(), progress);
             return true;
         }},
        {13,
         QStringLiteral("Log the start"),
         {},
         0,
         [this] {
             // In the monitor the start line comes first, then a new-site notice, the maintenance
             // warnings, the upgrade notices and the settings notices gathered by loadSettings.
             m_monitor->addEvent(QStringLiteral("Start"), QStringLiteral("Vantorel has started"));
             if (!m_newSiteNotice.isEmpty())
                 m_monitor->addEvent(QStringLiteral("System"), m_newSiteNotice);
             for (const QString &warning : m_maintenanceWarnings + m_upgradeNotices)
                 m_monitor->addEvent(QStringLiteral("Warning **"), warning);
             for (const auto &[origin, text] : std::as_const(m_settingsNotices))
                 m_monitor->addEvent(origin, text);
             return true;
         }},
        {14, QStringLiteral("GetCommsMethod"), QStringLiteral("Loading...Comms"), wait,
         [this] {
             // DefaultLocalIP has to be known before GetCommsMethod passes it to openNetwork.
             DefaultLocalIP = ServerLink::defaultLocalIp();
             GetCommsMethod();
             m_serverLink->primary().setUp(true);
             return true;
         }},
        {15, QStringLiteral("Queue the macro startup"), QStringLiteral("Loading...Taskloom"), wait,
         [this] {
             // Only queues the "startup" macro with the runtime; the step does not wait for it.
             RunMacro(QStringLiteral("startup"));
             return true;
         }},
        {16, QStringLiteral("GetAreaPresetNames"), QStringLiteral("Loading...Area and Preset Names"), wait,
         [this] {
             GetAreaPresetNames();
             return letEventsRun();
         }},
        {17, QStringLiteral("SetPermissions"), QStringLiteral("Loading...Permissions"), wait,
         [this] {
             m_config->SetPermissions();
             // In network mode the server is then asked for the area statuses.
             if (networkMode())
                 m_serverLink->sendAreaStatusRequest();
             return true;
         }},
        {18, QStringLiteral("GetButtonLabels"), QStringLiteral("Loading...Button Labels"), wait,
         [this] {
             // The permissions lay the buttons out; until they have, the settings' count does.
             if (m_macros->buttons().ButtonCount() == 0)
                 m_macros->buttons().setButtonCount(m_settings.buttonVersion);
             m_macros->GetButtonLabels();
             return true;
         }},
        {19, QStringLiteral("GetButtonChanges"), QStringLiteral("Loading...Button Changes"), wait,
         [this] {
             m_macros->GetButtonChanges();
             return true;
         }},
        {20, QStringLiteral("GetIndicatorChanges and LoadTodaysSchedule"),
         QStringLiteral("Loading...Indicator Changes"), wait,
         [this] {
             m_macros->GetIndicatorChanges();
             // LoadTodaysSchedule, then the minute tick.
             m_scheduleRunner->setDatabase(ConfigDatabase::db());
             m_scheduleRunner->start();
             return true;
         }},
        {21, QStringLiteral("GetSensorstoLog"), QStringLiteral("Loading...Sensor Log"), wait,
         [this] {
             m_devices->GetSensorstoLog();
             return true;
         }},
        {22, QStringLiteral("GetAreaPresetEvents"), QStringLiteral("Loading...Area/Preset Events"), wait,
         [this] {
             m_macros->GetAreaPresetEvents();
             return true;
         }},
        {23, QStringLiteral("GetCustomCodeEvents"), QStringLiteral("Loading...Custom Code Events"), wait,
         [this] {
             m_macros->GetCustomCodeEvents();
             return true;
         }},
        {24,
         QStringLiteral("Create the drawings folder"),
         {},
         0,
         [this] {
             ensureSiteFolder(QStringLiteral("Planview Drawings"),
                              QStringLiteral("Create \\Planview Drawings Folder"));
             return true;
         }},
        {25,
         QStringLiteral("Unload the splash window"),
         {},
         0,
         [this] {
             // Destroys the splash; setSplashText and the later steps treat a null m_splash as
             // nothing to do.
             m_splash.reset();
             return true;
         }},
        {26,
         QStringLiteral("Hook the calendar reminders"),
         {},
         0,
         [this] {
             m_gateways->start();
             return true;
         }},
        {27,
         QStringLiteral("Show the SMS window when enabled"),
         {},
         0,
         [this] {
             if (m_settings.enableSms)
                 m_sms->start();
             return true;
         }},
        {28,
         QStringLiteral("Record the version that ran"),
         {},
         0,
         [this] {
             // Needs the database opened in step 4; a failed insert is only logged.
             appendVersionHistory();
             return true;
         }},
        {29,
         QStringLiteral("Create the import folder"),
         {},
         0,
         [this] {
             ensureSiteFolder(QStringLiteral("Arcache"), {});
             return true;
         }},
        {30,
         QStringLiteral("Count the client as started"),
         {},
         0,
         [this] {
             // Up time counts from here, after loading, not from construction.
             StartedAt = Clock::now();
             return true;
         }},
        {31,
         QStringLiteral("Create the watchdog object when switched on"),
         {},
         0,
         [this] {
             // The watchdog gets the setting's value; shutdown step 3 releases it.
             m_pcWatchDog->start(m_settings.useWatchDog);
             return true;
         }},
        {32,
         QStringLiteral("Show the project name in the caption"),
         {},
         0,
         [this] {
             // A project name P gives the base caption, " - " and P; an empty name leaves the base
             // caption alone.
             setWindowTitle(m_settings.projectName.isEmpty()
                                ? Caption
                                : Caption + QStringLiteral(" - ") + m_settings.projectName);
             return true;
         }},
        {33,
         QStringLiteral("Start the line watchdog"),
         {},
         0,
         [this] {
             m_serverLink->lineWatchdog().start();
             return true;
         }},
    };
}

bool Vantorel::networkMode() const
{
    return m_serverLink->isNetworkMode();
}

bool Vantorel::openConfigDatabase()
{
    QString error;
    if (ConfigDatabase::openAndUpgrade(&error))
        return true;
    // This is the only start-up action that can return false, so it is the only way Form_Load
    // reports Failed.
    MessageBox::critical(error + QStringLiteral("\r\nVantorel can not continue loading."));
    return false;
}

void Vantorel::loadSettings()
{
    QString error;
    const bool loaded = m_settings.load(ConfigDatabase::db(), &error);
    // User switches load even when the database settings failed, and their warnings replace all
    // earlier notices.
    m_settings.loadUserSwitches();
    m_settingsNotices.clear();
    for (const QString &warning : std::as_const(m_settings.userSwitchWarnings))
        m_settingsNotices.append({QStringLiteral("Warning **"), warning});
    // Logging follows whatever settings are in force, the loaded ones or the initial ones.
    m_monitor->setLoggingEnabled(m_settings.monitorLoggingOn());
    // Notices are only gathered here; step 13 writes them to the monitor after the history reload.
    if (!loaded) {
        m_settingsNotices.append(
            {QStringLiteral("ERROR ***"), error + QStringLiteral(" - the client runs with the initial settings")});
    }
}

void Vantorel::appendVersionHistory()
{
    QSqlQuery insert(ConfigDatabase::db());
    insert.prepare(QStringLiteral("INSERT INTO VersionHistory (Version, Date) VALUES (?, ?)"));
    insert.addBindValue(ProgramVersion::text());
    // The date is stored as the text DateText::iso makes from the client clock.
    insert.addBindValue(DateText::iso(Clock::now()));
    if (!insert.exec()) {
        m_monitor->addEvent(QStringLiteral("ERROR ***"),
                            QStringLiteral("The version that ran could not be recorded in VersionHistory: ") +
                                insert.lastError().text());
    }
}

void Vantorel::ensureSiteFolder(const QString &name, const QString &debugLine)
{
    const QString path = SiteFolder::path(name);
    // An existing folder is left alone; a debug line is written only when the folder was just made
    // and a line was given.
    if (QDir(path).exists())
        return;
    if (QDir().mkpath(path) && !debugLine.isEmpty())
        DebugForm::AddDebug(debugLine);
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void Vantorel::Exit_Click()
{
    // Exit checks the shutdown lock itself, before any close starts, and leaves m_closeAllowed as
    // it is.
    if (m_settings.doNotAllowShutdown) {
        MessageBox::information(ShutdownSequence::LockedMessage, this);
        return;
    }
    closeFor(CloseReason::ProgramCode);
}

void Vantorel::closeFor(CloseReason reason)
{
    // Once the shutdown has begun or ended, further close requests do nothing.
    if (m_unloading || m_ended)
        return;
    // closeEvent runs inside close() and reads m_pendingReason; resetting it afterwards makes
    // every close started elsewhere, such as the window's close box, count as UserClose.
    m_pendingReason = reason;
    close();
    m_pendingReason = CloseReason::UserClose;
}

void Vantorel::requestTermination()
{
    // No box may hold the client up: every one closes, and none waits from now on.
    MessageBox::closeAll();
    if (MessageBox::waiting() > 0) {
        // A box's own event loop is still to return to its caller: close once it has.
        QTimer::singleShot(0, this, &Vantorel::requestTermination);
        return;
    }
    // The start-up steps cannot be cut short; the flag makes the stop check end the run before the
    // next step, and Form_Load returns Stopped.
    if (m_loading) {
        m_stopRequested = true;
        return;
    }
    // SystemEnding passes the close guard even with the shutdown lock set.
    closeFor(CloseReason::SystemEnding);
}

void Vantorel::closeEvent(QCloseEvent *event)
{
    // Once the shutdown has started, closes are accepted without asking again, so the sequence
    // never runs twice.
    if (m_unloading || m_ended) {
        event->accept();
        return;
    }
    // A session ending overrides the pending reason, so a close started by the desktop counts as
    // SystemEnding.
    const CloseReason reason = m_sessionEnding ? CloseReason::SystemEnding : m_pendingReason;
    if (!Form_QueryUnload(reason)) {
        event->ignore();
        return;
    }
    event->accept();
    // The whole shutdown sequence runs inside this accepted close event.
    Form_Unload();
}

bool Vantorel::Form_QueryUnload(CloseReason reason)
{
    // Example: with the lock on and m_closeAllowed false, only UserClose is refused; ProgramCode
    // and SystemEnding pass.
    if (!ShutdownSequence::closeAllowed(m_closeAllowed, m_settings.doNotAllowShutdown, reason)) {
        MessageBox::information(ShutdownSequence::LockedMessage, this);
        return false;
    }
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    // The state is stored as 1 for minimised, 2 for maximised and 0 for normal.
    const int state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    const QPoint corner = WindowCorner::of(this);
    QString error;
    // The corner is stored multiplied by 15, so x = 100 is written as 1500.
    if (!SettingsFile::write(store,
                             {{QStringLiteral("VantorelTop"), QString::number(corner.y() * 15)},
                              {QStringLiteral("VantorelLeft"), QString::number(corner.x() * 15)},
                              {QStringLiteral("VantorelWindowState"), QString::number(state)}},
                             &error))
        m_monitor->addEvent(QStringLiteral("ERROR ***"), QStringLiteral("The window's place could not be stored: ") + error);
    // A failed write is logged and never stops the close.
    return true;
}

void Vantorel::Form_Unload()
{
    // Set before the sequence, so closeFor ignores calls made during it and closeEvent accepts
    // closes without asking.
    m_unloading = true;
    m_shutdown.run();
}

QList<Step> Vantorel::shutdownSteps()
{
    // Steps without an action belong to parts of the client that are not built yet.
    return {
        {1,
         QStringLiteral("Show the hourglass"),
         {},
         0,
         [] {
             // The override cursor stays until step 17 restores it.
             QApplication::setOverrideCursor(Qt::WaitCursor);
             return letEventsRun();
         }},
        {2,
         QStringLiteral("Caption"),
         {},
         0,
         [this] {
             setWindowTitle(QStringLiteral("--- please wait, closing ---"));
             return true;
         }},
        {3,
         QStringLiteral("Release the watchdog object"),
         {},
         0,
         [this] {
             m_pcWatchDog->release();
             return true;
         }},
        {4,
         QStringLiteral("Log the shutdown"),
         {},
         0,
         [this] {
             // Up time counts from StartedAt, which start-up step 30 reset.
             m_monitor->addEvent(QStringLiteral("Shutdown"),
                                 ShutdownSequence::upTimeComment(StartedAt, Clock::now()));
             return true;
         }},
        {5,
         QStringLiteral("Cancel all macros"),
         {},
         0,
         [this] {
             // Macros are cancelled before the notice goes out, and again in step 13 after the
             // timers and links are stopped.
             CancelAllMacros();
             return true;
         }},
        // The decoder knows this client's own notice by its tag when the echo comes back.
        {6,
         QStringLiteral("Announce the shutdown"),
         {},
         0,
         [this] {
             // Set before the send, so the echo can already be matched against it: "C" and the
             // time, as C143005.
             SessionTag = ShutdownSequence::shutdownNotice(Clock::now().time());
             sendRS232(SessionTag.toLatin1());
             return letEventsRun();
         }},
        {7,
         QStringLiteral("Stop the sensor logging and heartbeat timers"),
         {},
         0,
         [this] {
             m_devices->stop();
             m_heartBeat->stop();
             return true;
         }},
        {8, QStringLiteral("Let the notice go out"), {}, 1000, {}},
        {9,
         QStringLiteral("Stop the serial outbox and inbox timers"),
         {},
         0,
         [this] {
             m_busLink->stopTimers();
             return true;
         }},
        {10,
         QStringLiteral("Close the serial port and the primary socket"),
         {},
         0,
         [this] {
             m_busLink->closePort();
             m_serverLink->closeSockets();
             Waitfor(300);
             m_busLink->closePort();
             return true;
         }},
        {11,
         QStringLiteral("Stop the timers once more"),
         {},
         0,
         [this] {
             m_busLink->stopTimers();
             m_heartBeat->stop();
             m_scheduleRunner->stop();
             m_gateways->shutdown();
             return true;
         }},
        {12,
         QStringLiteral("Take the tray icon away"),
         {},
         0,
         [this] {
             m_menus->tray()->removeIcon();
             return letEventsRun();
         }},
        {13,
         QStringLiteral("Cancel all macros again"),
         {},
         0,
         [this] {
             CancelAllMacros();
             return true;
         }},
        // At most 5 s in all, not per slot.
        {14,
         QStringLiteral("Wait for the macro objects"),
         {},
         0,
         [this] {
             m_macros->waitForSlots(5000);
             return true;
         }},
        {15,
         QStringLiteral("Close the configuration database"),
         {},
         0,
         [] {
             // Its name goes once the main window and everything holding the connection are gone.
             ConfigDatabase::closeConnection();
             return true;
         }},
        {16,
         QStringLiteral("Unload every window"),
         {},
         0,
         [this] {
             unloadOtherWindows();
             return true;
         }},
        {17,
         QStringLiteral("End the program"),
         {},
         0,
         [this] {
             QApplication::restoreOverrideCursor();
             // Events run once more after the cursor is restored; m_ended then makes closeFor
             // ignore calls and closeEvent accept every close.
             letEventsRun();
             m_ended = true;
             emit ended(); // the program's entry ends the event loop
             return true;
         }},
    };
}

void Vantorel::unloadOtherWindows()
{
    // The splash, the debug form and the monitor are taken down by their own unload first; the
    // loop then closes the other visible top-level windows.
    m_splash.reset();
    DebugForm::unload();
    m_monitor->unload();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // This window is already closing and the monitor was unloaded above, so both are skipped,
        // and hidden windows are left as they are.
        if (window == this || window == m_monitor.get() || !window->isVisible())
            continue;
        window->close(); // owned windows go with their owners, the rest delete themselves on close
    }
}
