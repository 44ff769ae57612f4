#pragma once

#include "arearightsfile.h"
#include "clientsettings.h"
#include "directcontrol.h"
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
class HeartBeat;
class MainMenus;
class MonitorListViewForm;
class QAction;
class QLabel;
class ScheduleGroupsForm;
class ScheduleRunner;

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

    // Queues a macro by name: every part of the client starts macros only through here.
    void RunMacro(const QString &name);

    ScheduleRunner *scheduleRunner() const { return m_scheduleRunner; }

    // The bus link's services, by the names the rest of the client calls them.
    BusLink *busLink() const { return m_busLink; }
    const DirectControl &directControl() const { return m_directControl; }
    void sendRS232(const QByteArray &packet);
    void SendCustomCode(const QString &code);
    void SendChannelAtLevel(int area, int channelByte, int level, int fade);
    void GetCommsMethod();
    void GetAreaPresetNames();
    QString AreaString(int area) const;
    QString PresetString(int area, int preset) const;
    QString ChannelString(int area, int channel) const;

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
    void wireBusLink();

    std::unique_ptr<TitleForm> m_splash;
    std::unique_ptr<MonitorListViewForm> m_monitor;
    HeartBeat *m_heartBeat;
    ScheduleRunner *m_scheduleRunner = nullptr;
    QPointer<ScheduleGroupsForm> m_scheduleGroups;
    BusLink *m_busLink;
    DirectControl m_directControl;
    QLabel *versionlabel;
    MainMenus *m_menus = nullptr;
    ConfigForm *m_config = nullptr;
    ClientSettings m_settings;
    AreaRightsFile m_areaRights;
    StepSequence m_startup;
    StepSequence m_shutdown;
    QStringList m_maintenanceWarnings;
    QStringList m_upgradeNotices;

    QString DbPath;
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
