#pragma once

#include "areadiagnositcsform.h"
#include "commsform.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

class AreaLabel;
class ConsoleGridModel;
class PortProbe;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class ServerEngine;

// The server's console, captioned "Vantorel Server": the release rate, the packets released and
// waiting, the traffic grid, the server's details, the logged-on clients, the area squares and
// the handshake lines; the menus open the comms settings, the area diagnostics and About.
// It lives in the notification area: minimised it hides, and the tray icon brings it back.
class VantorelServer : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int Twips = 15; // twips per pixel
    // The size the console opens at: room for a dozen rows of the traffic grid.
    static constexpr int StartWidth = 11500;
    static constexpr int StartHeight = 11100;
    static constexpr int ShowClientsDelay = 200; // ms: changes of the client list shown together
    static inline const QString Caption = QStringLiteral("Vantorel Server");
    static inline const QString NotCommunicating = QStringLiteral("NOT COMMUNICATING WITH THE SERIAL PORT");

    explicit VantorelServer(ServerEngine *engine, QWidget *parent = nullptr);
    ~VantorelServer() override;

    // Start-up: version, link, release rate, first grid row, timers, options and position.
    void Form_Load();
    // (Re)opens the bus port and the socket from the settings, with the messages of failures.
    void OpenComms();
    void UpdateServerDetails();
    // Closes from the program itself (menu Exit, remote address change, the system shutting the
    // server down): the exit pulse runs but nobody is asked.
    void closeFromProgram();

    // No desktop to show windows on (a server run as a service): nothing may wait for a person.
    static bool headless();

    // Tests replace the port probe of the comms window so that no real port is opened.
    void setPortProbe(std::unique_ptr<PortProbe> probe);

    void releaseratetextbox_LostFocus();
    void FreezeDisplayButton_Click();
    void ClearButton_Click();
    void AreaDiagIconTimer_Timer();
    void sortByColumn(int column);
    void showCommsForm();
    void showAbout();
    void showAreaDiagnostics();

    bool displayFrozen() const { return m_displayFrozen; }
    AreaLabel *areaLabel(int area) const { return m_areaLabels.at(area); }
    CommsForm *commsForm() const { return m_commsForm; }
    AreaDiagnositcsForm *areaDiagnostics() const { return m_areaDiagnostics; }

    QTimer AreaDiagIconTimer;
    QTimer MinimiseMeTimer;

signals:
    // The window has closed and stored its settings: the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    QWidget *buildDetailsFrame();
    QWidget *buildUsersFrame();
    QWidget *buildAreaFrame();
    QWidget *buildComDiagsFrame();
    void buildMenus();
    void buildTray();
    void connectEngine();
    void showLines();
    void showClients();
    void flashArea(int area);
    void restoreFromTray();
    // The traffic grid follows the log only while the console can be seen.
    void followVisibility();
    void finishClose();
    void Form_Unload();

    ServerEngine *m_engine;
    std::unique_ptr<PortProbe> m_probe;

    QLineEdit *releaseratetextbox = nullptr;
    QLabel *versionlabel = nullptr;
    QListView *havedonelistbox = nullptr;
    QListView *todolistbox = nullptr;
    QLabel *NumberWaitingLabel = nullptr;
    QLabel *LastErrorLabel = nullptr;
    QTableView *FlexGrid = nullptr;
    ConsoleGridModel *m_grid = nullptr;
    QPushButton *FreezeDisplayButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QLabel *ServerNameLabel = nullptr;
    QLabel *IPAddressLabel = nullptr;
    QLabel *IPPortsUsedLabel = nullptr;
    QLabel *ServerTypeLabel = nullptr;
    QLabel *SerialPortinUseLabel = nullptr;
    QListWidget *WhoAreTheyListbox = nullptr;
    QListWidget *WhoAreTheyNamesListbox = nullptr;
    QLabel *NumberofUsersLabel = nullptr;
    QGroupBox *AreaDiagnosticsFrame = nullptr;
    QGroupBox *ComDiagsFrame = nullptr;
    std::array<AreaLabel *, 256> m_areaLabels{};
    QCheckBox *DTRLineCheckBox = nullptr;
    QCheckBox *RTSLineCheckBox = nullptr;
    QCheckBox *CDCheck = nullptr;
    QCheckBox *CTSCheck = nullptr;
    QCheckBox *DSRCheck = nullptr;
    QLabel *CommsErrorLabel = nullptr;
    QSystemTrayIcon *cSysTray1 = nullptr;
    QAction *MinimiseMenuItem = nullptr;
    QAction *ShowAreaDiagnosticsMenuItem = nullptr;

    QTimer m_showClientsTimer;
    QPointer<CommsForm> m_commsForm;
    QPointer<AreaDiagnositcsForm> m_areaDiagnostics;

    bool m_displayFrozen = false;
    int m_sortOrder = 0;
    bool m_closeFromProgram = false;
    bool m_closeAccepted = false;
    bool m_exitPulseRunning = false;
};
