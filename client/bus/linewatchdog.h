#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

// The line watchdog: asks the primary server to switch the DTR line of its serial port every
// second and the RTS line ten times, 200 ms apart, every ten seconds. The equipment on those
// lines sees from the rhythm that this client is alive. Sends go out with errors ignored.
class LineWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit LineWatchdog(QObject *parent = nullptr);

    // Where the datagrams go: the primary server's socket.
    void setSender(std::function<void(const QByteArray &datagram)> send) { m_send = std::move(send); }
    void setIntervals(int dtrMs, int periodMs, int rtsTickMs);

    // Start-up: from here on the line watchdog runs until the program ends.
    void start();

    // The RTS state (RTSCheck): true when RTS was last asked to be on.
    bool rtsOn() const { return m_rtsOn; }

    void DTRPulseTimer_Timer();
    void WatchDogPeriodTimer_Timer();
    void WatchDogRTSTickTimer_Timer();

    QTimer DTRPulseTimer;
    QTimer WatchDogPeriodTimer;
    QTimer WatchDogRTSTickTimer;

signals:
    void rtsChanged(bool on);

private:
    void send(const QByteArray &word);

    std::function<void(const QByteArray &)> m_send;
    bool m_dtrOn = false;
    bool m_rtsOn = false;
    int m_rtsTicks = 0;
};
