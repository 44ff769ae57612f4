#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLocalSocket;
class WatchDogMessage;

// The client's side of the PC watchdog: with the watchdog switch on, the start-up creates the
// watchdog object (it starts the watchdog program and connects to it), sets its period, the host's
// name and the warning length, and from then on pulses it every two seconds. The shutdown
// releases the object, which ends the watchdog without a restart. A client that hangs, stops or
// dies pulses no more, and the watchdog restarts the PC.
class PcWatchDog : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeOutMs = 60000;
    static constexpr int WarningSeconds = 60;
    static constexpr int PulseMs = 2000;
    static constexpr int DesignPulseMs = 25000;
    static constexpr int DefaultStartLimitMs = 5000;

    explicit PcWatchDog(QObject *parent = nullptr);
    ~PcWatchDog() override;

    // The program started when no watchdog answers, and its socket (defaults: the suite's
    // watchdog beside this program, the user's socket).
    void setProgram(const QString &path) { m_program = path; }
    void setServerName(const QString &name) { m_serverName = name; }
    void setStartLimit(int ms) { m_startLimitMs = ms; }

    // Start-up: creates the object and starts the pulses when switchedOn, else leaves the pulse
    // timer off.
    void start(bool switchedOn);
    // WatchDogObject: true while the object exists and its program is there.
    bool exists() const;
    // Shutdown: the orderly release; the watchdog ends without a restart.
    void release();

    void WatchDogRefresh_Timer();
    QTimer WatchDogRefresh;

signals:
    void monitorEvent(const QString &origin, const QString &text);

private:
    bool createObject(QString *error);
    void send(const WatchDogMessage &message);
    void readReplies();
    void lose(const QString &reason);

    QString m_program;
    QString m_serverName;
    int m_startLimitMs = DefaultStartLimitMs;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_buffer;
    bool m_released = false;
};
