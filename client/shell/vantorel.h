#pragma once

#include "arearightsfile.h"
#include "clientsettings.h"
#include "directcontrol.h"
#include "monitorline.h"
#include "shutdownsequence.h"
#include "stepsequence.h"
#include "titleform.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

class BusLink;
class ConfigForm;
class GatewaysWiring;
class ControlWindows;
class Devices;
class HeartBeat;
class MacroEditor;
class MacroRuntime;
class MainButtonPanel;
class MainMenus;
class MonitorListViewForm;
class PcWatchDog;
class PlanViewWindows;
class QAction;
class QLabel;
class ScheduleGroupsForm;
class ScheduleRunner;
class SchedulingWindows;
class SmsGateway;
class ThreadsForm;
class ServerLink;

// The client's main window and composition root: it owns the subsystems, wires them together,
// brings them up in the start-up order and takes them down in the shutdown order.
class Vantorel : public QMainWindow
{
    Q_OBJECT
public:
    enum class LoadResult { Loaded, Failed, Stopped };

    // splash: the splash window of the start-up (may be null), unloaded near the end of the load.
    // maintenanceWarnings: what the start-up maintenance replaced or had to leave alone, for the
    // monitor.
    explicit Vantorel(std::unique_ptr<TitleForm> splash = {}, QStringList maintenanceWarnings = {},
                      QWidget *parent = nullptr);
    ~Vantorel() override;

    // The start on a new site logs this one line instead of warnings about missing databases.
    void setNewSiteNotice(const QString &notice) { m_newSiteNotice = notice; }

    // Brings the client to its working state, step by step. Failed: a message box has told
    // why and the program must end. Stopped: a termination request arrived meanwhile.
    LoadResult Form_Load();

    // The busy wait every part of the client uses.
    void Waitfor(int ms);

    // The menu item Exit: refused while the shutdown lock is on.
    void Exit_Click();
    // Closes the client for a reason: the close guard, then the shutdown sequence.
    void closeFor(ShutdownSequence::CloseReason reason);
    // SIGTERM or the session ending: stops a start-up in progress, else closes the client.
    void requestTermination();
    // The configuration dialog and "System Restart" close the client despite the shutdown lock.
    void setCloseAllowed(bool allowed) { m_closeAllowed = allowed; }
    bool hasEnded() const { return m_ended; }

    MonitorListViewForm *monitor() const { return m_monitor.get(); }
    ClientSettings &settings() { return m_settings; }
    const AreaRightsFile &areaRights() const { return m_areaRights; }
    HeartBeat *heartBeat() const { return m_heartBeat; }
    StepSequence &startupSequence() { return m_startup; }
    QString dbPath() const { return DbPath; }
    QDateTime startedAt() const { return StartedAt; }
    QString sessionTag() const { return SessionTag; }

    void showMonitor();
    void showAbout();
    void showConfig();
    void showHelp();

    // The configuration dialog (loaded at its first opening) and the menus, toolbar and tray panel.
    ConfigForm *configForm() const { return m_config; }
    MainMenus *mainMenus() const { return m_menus; }
    // A menu item, mini-panel item or toolbar button ("Toolbar1_<key>") by its object name. An item
    // whose window comes with another part of the client is disabled until that part connects it.
    QAction *action(const QString &objectName) const;
    void showScheduleGroups();

    ScheduleRunner *scheduleRunner() const { return m_scheduleRunner; }
    GatewaysWiring *gateways() const { return m_gateways; }
    // The day view, the schedule editor and the trigger editor.
    SchedulingWindows *schedulingWindows() const { return m_schedulingWindows; }
    // Sensors and roll calls.
    Devices *devices() const { return m_devices; }
    // SMS control through the GSM modem (started at start-up when enabled).
    SmsGateway *smsGateway() const { return m_sms; }

    // The bus link's services, by the names the rest of the client calls them.
    BusLink *busLink() const { return m_busLink; }
    const DirectControl &directControl() const { return m_directControl; }
    // The area, preset and channel windows (naming, light levels, direct control, floating presets).
    ControlWindows *controlWindows() const { return m_controlWindows; }
    // The plan view and its view tree.
    PlanViewWindows *planViewWindows() const { return m_planViewWindows; }
    void sendRS232(const QByteArray &packet);
    void SendCustomCode(const QString &code);
    void SendChannelAtLevel(int area, int channelByte, int level, int fade);
    void GetCommsMethod();
    void GetAreaPresetNames();
    QString AreaString(int area) const;
    QString PresetString(int area, int preset) const;
    QString ChannelString(int area, int channel) const;
    // The link through the network servers; networkMode() tells whether GetCommsMethod chose it.
    ServerLink *serverLink() const { return m_serverLink; }
    // The PC watchdog (WatchDogObject and its pulses).
    PcWatchDog *pcWatchDog() const { return m_pcWatchDog; }
    bool networkMode() const;

    // The macro runtime: the queue every part of the client starts macros through, the slots,
    // the main buttons and the bus-event triggers.
    MacroRuntime *macroRuntime() const { return m_macros.get(); }
    void RunMacro(const QString &name);
    void CancelThisMacro(const QString &name);
    void CancelAllMacros();
    // A click on main button index (1..24): queues its macro, or says that it has none.
    void Command1_Click(int index);
    MainButtonPanel *buttonPanel() const { return m_buttonPanel; }
    // "Macros Running", modeless.
    void showMacrosRunning();
    ThreadsForm *threadsForm() const { return m_threadsForm.get(); }
    // The macro editor ("Macros"); openOnNewMacro() serves "<create a new macro>".
    MacroEditor *macroEditor() const { return m_macroEditor; }

signals:
    // The shutdown sequence has run to its end.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<StepSequence::Step> startupSteps();
    QList<StepSequence::Step> shutdownSteps();
    bool Form_QueryUnload(ShutdownSequence::CloseReason reason);
    void Form_Unload();
    void buildMenus();
    void setSplashText(const QString &text);
    bool openConfigDatabase();
    void loadSettings();
    void appendVersionHistory();
    void unloadOtherWindows();
    void ensureSiteFolder(const QString &name, const QString &debugLine);
    // The monitor window's MonitorAdditem, for the engines without widgets.
    MonitorSink monitorSink();
    void wireBusLink();
    void wireMacroRuntime();
    void wireServerLink();
    void wireGateways();
    void wireControlWindows();
    void wirePlanView();

    std::unique_ptr<TitleForm> m_splash;
    std::unique_ptr<MonitorListViewForm> m_monitor;
    // After the monitor, so that the runtime goes first and never writes to a monitor that is gone.
    std::unique_ptr<MacroRuntime> m_macros;
    std::unique_ptr<ThreadsForm> m_threadsForm;
    MainButtonPanel *m_buttonPanel;
    HeartBeat *m_heartBeat;
    BusLink *m_busLink;
    ServerLink *m_serverLink;
    PcWatchDog *m_pcWatchDog;
    DirectControl m_directControl;
    ControlWindows *m_controlWindows = nullptr;
    PlanViewWindows *m_planViewWindows = nullptr;
    ScheduleRunner *m_scheduleRunner = nullptr;
    MacroEditor *m_macroEditor = nullptr;
    SchedulingWindows *m_schedulingWindows = nullptr;
    Devices *m_devices = nullptr;
    SmsGateway *m_sms = nullptr;
    QPointer<ScheduleGroupsForm> m_scheduleGroups;
    GatewaysWiring *m_gateways = nullptr;
    QLabel *versionlabel;
    MainMenus *m_menus = nullptr;
    ConfigForm *m_config = nullptr;
    ClientSettings m_settings;
    AreaRightsFile m_areaRights;
    StepSequence m_startup;
    StepSequence m_shutdown;
    QStringList m_maintenanceWarnings;
    QString m_newSiteNotice;
    QStringList m_upgradeNotices;
    // What reading the settings found wrong (origin, text): kept until the monitor log is open
    // and the history reloaded, so that the lines are stored with this run's.
    QList<std::pair<QString, QString>> m_settingsNotices;

    QString DbPath;
    QString DefaultLocalIP;
    QDateTime StartedAt;
    QString SessionTag;
    bool m_closeAllowed = false;
    bool m_loading = false;
    bool m_stopRequested = false;
    bool m_sessionEnding = false;
    bool m_unloading = false;
    bool m_ended = false;
    ShutdownSequence::CloseReason m_pendingReason = ShutdownSequence::CloseReason::UserClose;
};
