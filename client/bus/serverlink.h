#pragma once

#include "linewatchdog.h"
#include "serverchannel.h"
#include "serverdatagram.h"

#include <QObject>
#include <QTimer>
#include <functional>

// The client's link to the bus through the network servers: the primary and the secondary
// server's sockets, the keep-alive poll that decides whether each server counts as up, the
// one-shot check of the server's version, the failover of every packet to the server in use,
// the relays and area statuses the servers send, and the line watchdog. Everything it hears goes
// out through the inbox function and its signals; it knows nothing of the decoder or windows.
class ServerLink : public QObject
{
    Q_OBJECT

public:
    // Timer intervals in ms; tests shorten them.
    struct Intervals
    {
        int firstPoll = 5000;
        int poll = 2400;
        int replyWait = 250;
        int primaryLight = 1000;
        int secondaryLight = 1005;
        int versionCheck = 5000;
        int strangerReport = 60000; // at most one monitor line about strangers in this time
        int dtrPulse = 1000;
        int watchDogPeriod = 10000;
        int watchDogRTSTick = 200;
    };

    // What the comms set-up reads: the server addresses of table Comms, the bind address of the
    // per-user store and the PC's own address.
    struct Settings
    {
        QString primaryServerHost;
        QString secondaryServerHost;
        QString localBindIP; // "" binds to any local address
        QString defaultLocalIP;
    };

    static constexpr int RequiredMajor = 6;
    static constexpr int RequiredMinor = 5;
    static inline const QString NotAvailableMessage = QStringLiteral(
        "The VantorelServer is not available - please check with your network administrator to "
        "rectify - and retry.");
    static inline const QString VersionRequiredMessage =
        QStringLiteral("Vantorel Server v6.5 is required to operate with this version\r\n\r\n");
    static inline const QString NoTcpIpMessage =
        QStringLiteral("this computer does not appear to be supporting TCP/IP, you must install TCP/IP "
                       "correctly fot this to work or use the serial port instead");

    explicit ServerLink(QObject *parent = nullptr);

    void setIntervals(const Intervals &intervals);
    // Where relayed bus packets go, as inbox lines with the origin "VantorelServer".
    void setInbox(std::function<void(const QString &line)> inbox) { m_inbox = std::move(inbox); }
    // Shows a critical message box.
    void setCriticalBox(std::function<void(const QString &text)> box) { m_criticalBox = std::move(box); }

    // The PC's own IPv4 address (the first that is not a loopback one), else 127.0.0.1.
    static QString defaultLocalIp();

    // The network set-up of the comms set-up: sockets bound, the first poll at once, polling
    // started. Called again, it keeps the sockets' bindings and restarts the polling.
    void openNetwork(const Settings &settings);
    bool isNetworkMode() const { return m_networkMode; }
    // The serial set-up: polling stops and the lights go; the sockets keep their bindings.
    void serialMode();
    // The bind address in force (the PC's own after a bind address it does not have).
    QString localBindIP() const { return m_settings.localBindIP; }

    // The network branch of the send path: the packet goes to the server in use, if any.
    void sendRS232(const QByteArray &packet);
    // Start-up in network mode: every area's current preset comes back as an area status.
    void sendAreaStatusRequest();
    // Shutdown: the sockets close; the timers may still tick, their sends fail unheard.
    void closeSockets();

    void PollTimer_Timer();
    void GetServerVersion(const QByteArray &reply);
    void GetServerVersionTimer_Timer();

    bool PrimaryServerUp() const { return m_primary.isUp(); }
    bool SecondaryServerUp() const { return m_secondary.isUp(); }
    ServerDatagram::Version serverVersion() const { return m_version; }
    // This PC's name and address as the datagrams carry them.
    QString hostName() const;
    QString hostAddress() const;

    ServerChannel &primary() { return m_primary; }
    ServerChannel &secondary() { return m_secondary; }
    LineWatchdog &lineWatchdog() { return m_lineWatchdog; }

    QTimer PollTimer;
    QTimer GetServerVersionTimer;

signals:
    // An area status reply of the primary server: the area is in the preset.
    void areaStatusHeard(int area, int preset);
    // A line for the monitor.
    void monitorEvent(const QString &origin, const QString &comment);
    // A server's light, tooltip or warning changed, or the mode did.
    void displayChanged();

private:
    enum class InUse
    {
        Primary,
        Secondary
    };
    InUse serverInUse() const;
    void pollServer(ServerChannel &channel);
    void report(ServerChannel::SendResult result);
    void primaryArrival(const QByteArray &datagram);
    void secondaryArrival(const QByteArray &datagram);
    void takeRelay(const QByteArray &datagram);
    void strangerDropped(const QHostAddress &sender);
    void reportStrangers();
    void reportBindFailure(const ServerChannel &channel, const QString &address);

    ServerChannel m_primary;
    ServerChannel m_secondary;
    LineWatchdog m_lineWatchdog;
    QTimer m_strangerTimer;
    Intervals m_intervals;
    Settings m_settings;
    std::function<void(const QString &)> m_inbox;
    std::function<void(const QString &)> m_criticalBox;
    ServerDatagram::Version m_version;
    bool m_networkMode = false;
    bool m_notAvailableShown = false;
    int m_strangers = 0;
    QString m_lastStranger;
};
