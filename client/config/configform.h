#pragma once

#include "areatestsweep.h"
#include "commssettings.h"
#include "serialportprobe.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class AreaNamesPage;
class AreaRightsFile;
class ChecksPage;
class ClientSettings;
class CommsPage;
class LogHousekeeping;
class LoggingPage;
class MainMenus;
class MonitorListViewForm;
class OtherOptionsPage;
class PasswordFrame;
class PasswordsPage;
class QListWidget;
class QPushButton;
class QTabWidget;
class SunrisePage;

// The "Configuration Settings" dialog. It edits the client's one settings object: a setting that
// other parts read changes as soon as its control changes; Cancel (or the close box) puts the
// stored settings back; OK stores everything, applies the permissions, reopens the bus link, says
// that the client must be restarted and closes the client. Every opening after a load starts
// locked behind the configuration password.
class ConfigForm : public QDialog
{
    Q_OBJECT
public:
    static const QString Caption;

    // menus: the main window's menus and toolbar that the permissions govern (may be null).
    ConfigForm(ClientSettings &settings, AreaRightsFile &rights, MainMenus *menus, QWidget *owner = nullptr);
    ~ConfigForm() override;

    // Fills every page from the settings, the comms row and the area rights, and locks the pages.
    void Form_Load();
    bool isLoaded() const { return ConfigFormLoaded; }
    bool isLocked() const;
    // The configuration menu item: the dialog as it stands, loaded first when it was closed.
    void showConfig();

    // Menus, toolbar keys, button layout and editing, macro-editor tabs from the settings.
    void SetPermissions();
    // Shows "You have entered an invalid IP number" when the address fails the check, and puts the
    // normalised address into the argument.
    void CheckValidIPQuad(QString &address);

    // The client's send path, for the area test sweep (the sweep is offered only once it is set).
    void setSender(std::function<void(const QByteArray &packet)> send);
    // Reopens the bus link from the stored comms settings (after OK).
    void setGetCommsMethod(std::function<void()> getCommsMethod)
    {
        m_getCommsMethod = std::move(getCommsMethod);
    }
    // The device of the live serial link, which the port probe must not open.
    void setLivePort(std::function<QString()> livePort) { m_livePort = std::move(livePort); }
    // Where failures are written as monitor lines.
    void setMonitor(MonitorListViewForm *monitor) { m_monitor = monitor; }

    QStringList LocalIPList() const { return m_localIPList; }
    // The probe of the serial ports that each load runs (tests point it at a folder of their own).
    SerialPortProbe &portProbe() { return m_portProbe; }
    AreaTestSweep &testSweep() { return m_sweep; }
    LogHousekeeping *housekeeping() const { return m_housekeeping; }

public slots:
    void OkButton_Click();
    void CancelButton_Click();
    void PWDokButton_Click();
    void TestButton_Click();
    void ImportArcacheButton_Click();
    void ImportButton_Click();

signals:
    // A setting that other parts read has changed (logging, energy, shutdown lock, ...).
    void settingsEdited();
    // Cancel put the stored settings back.
    void settingsReloaded();
    void releaseRateChanged(int ms);
    void captionChanged(const QString &caption);
    void ddeServerWanted(bool loaded);
    void permissionsApplied();
    // OK has stored the settings: the client must close.
    void restartRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    ChecksPage *switchesPage(const QString &frame, int first, int last, int rowsPerColumn);
    void lock();
    void unlock();
    void unload();
    void projectNameEdited(const QString &name);
    void writeBackUserSwitches();
    // One per-user switch into the settings file; a failure is a monitor line.
    void storeUserSwitch(const QString &key, bool on);
    void monitorLine(const QString &origin, const QString &text);

    ClientSettings &m_settings;
    AreaRightsFile &m_rights;
    MainMenus *m_menus;
    MonitorListViewForm *m_monitor = nullptr;
    LogHousekeeping *m_housekeeping;
    AreaTestSweep m_sweep;
    SerialPortProbe m_portProbe;
    std::function<void()> m_getCommsMethod;
    std::function<QString()> m_livePort;
    QStringList m_localIPList;
    bool ConfigFormLoaded = false;
    bool m_saved = false;

    QTabWidget *ConfigSSTab;
    QListWidget *m_pageList; // the tab captions as a list beside the pages: fifteen tabs fit no row
    PasswordFrame *PWDFrame;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    ChecksPage *m_menuItems = nullptr;
    ChecksPage *m_macroComponents = nullptr;
    SunrisePage *m_sunrise = nullptr;
    PasswordsPage *m_passwords = nullptr;
    LoggingPage *m_logging = nullptr;
    OtherOptionsPage *m_otherOptions = nullptr;
    ChecksPage *m_energy = nullptr;
    ChecksPage *m_lightLevels = nullptr;
    CommsPage *m_comms = nullptr;
    ChecksPage *m_planview = nullptr;
    ChecksPage *m_startup = nullptr;
    AreaNamesPage *m_areaNames = nullptr;
    ChecksPage *m_sms = nullptr;
    QObject *m_watchDogCheck = nullptr;
};
