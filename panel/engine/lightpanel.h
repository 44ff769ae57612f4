#pragma once

#include "dailytime.h"
#include "panelsettings.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

class QEventLoop;
class QHostInfo;
class QUdpSocket;

// The light panel without its window: the link to the network server (polls, packets, the
// panels' power-save texts through ECHO), the area's preset as the server relays it, power saving
// while the screen saver runs, the daily clean-up and the daily shutdown check. The window shows
// its state and hands it the user's clicks.
class LightPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 ServerPort = 1000;
    static constexpr quint16 PanelPort = 1001;

    explicit LightPanel(const PanelSettings &settings, QObject *parent = nullptr);
    ~LightPanel() override;

    const PanelSettings &settings() const { return m_settings; }

    // Whether the screen saver runs now; without one the panel never power-saves.
    void setScreenSaverQuery(std::function<bool()> query) { m_screenSaverRunning = std::move(query); }

    // The server's address: null while its name is being looked up, or when there is none.
    QHostAddress server() const { return m_server; }

    // Binds port 1001 at localAddress (null: any address). False with the reason when the port
    // is in use or the address is not this PC's.
    bool bind(const QHostAddress &localAddress, QString *error);
    // The start-up after the bind: asks the area's preset, recalls the start preset (once the
    // server's name is looked up), starts the timers.
    void start();

    // Panel state.
    int CurrentAreaPreset = 0;
    int PresetBeforePowerSave = 0;
    bool ScreenSaverSeen = false;
    bool AskedToPowerSave = false;
    bool PowerSaveObjected = false;
    int SuspendMinutes = 0;

    bool powerSaveChecked() const { return m_powerSaveChecked; }
    // The buttons lit for the current preset.
    std::array<bool, 4> litButtons() const;

    void GoAreaPreset(int area, int preset, const QString &fade);
    void AskforCurrentPreset(int area);
    void sendRS232(const QByteArray &packet);
    // A click on button index (0..3).
    void buttonClicked(int index);
    // The user's click on PowerSaveCheck (or the suspension clock ticking it).
    void PowerSaveCheck_Click(bool ticked);
    // The session is ending: ask the other panels, and unless one objects within two seconds,
    // recall the closing preset.
    void sessionEnding();
    // Ends the two seconds of sessionEnding() now, without the closing preset.
    void abandonSessionEnding();
    // Close Program: the socket closes, nothing is sent.
    void closeProgram();

    // Timer ticks.
    void PollTimer_Timer();
    void CheckforScreenSaverTimer_Timer();
    void CheckResponsefromotherBeamtilesTimer_Timer();
    void PowerSaveTimoutTimer_Timer();
    void CleanUpTimer_Timer();
    void ShutdownTimer_Timer();
    // A datagram from the server.
    void receive(const QByteArray &datagram);

    QTimer PollTimer;
    QTimer CheckforScreenSaverTimer;
    QTimer CheckResponsefromotherBeamtilesTimer;
    QTimer PowerSaveTimoutTimer;
    QTimer CleanUpTimer;
    QTimer ShutdownTimer;

signals:
    void presetShown(int preset);
    void powerSaveCheckChanged(bool ticked);
    // Power saving switched off by the user: the notice of the suspension.
    void suspendNoticeRequested(int minutes);
    void shutdownWarningRequested(int seconds);
    // The server cannot be reached.
    void criticalMessage(const QString &text);
    void logLine(const QString &text);

private:
    void serverLookedUp(const QHostInfo &info);
    void sendStartPackets();
    void readDatagrams();
    void send(const QByteArray &datagram);
    void sendPowerSaveQuestion();
    QByteArray hostFields() const;

    PanelSettings m_settings;
    QUdpSocket *m_socket;
    QHostAddress m_server;
    QHostAddress m_hostIp;
    QString m_hostName;
    std::function<bool()> m_screenSaverRunning;
    DailyTime m_cleanUp;
    DailyTime m_shutdown;
    bool m_powerSaveChecked = true;
    bool m_dimmedByMe = false;
    bool m_lookingUp = false;
    bool m_started = false;
    QEventLoop *m_sessionEndWait = nullptr;
    bool m_sessionEndAbandoned = false;
};
