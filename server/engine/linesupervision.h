#pragma once

#include "linepulsetrain.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class ClientSender;
class ModemLines;

// The handshake lines of the bus port as the console's "Com Diags" boxes show them. Once a second
// CD, CTS and DSR are read; a change of CD announces the cable status and a change of CTS the
// voltage status to every client, whoever changed the box. RTS and DTR follow their boxes.
// One second after start the RTS line gets its pulse train and DTR is switched on.
class LineSupervision : public QObject
{
    Q_OBJECT

public:
    static inline const QByteArray CableOK = QByteArrayLiteral("VelonCableOK");
    static inline const QByteArray CableUnplugged = QByteArrayLiteral("VelonCableUnplugged");
    static inline const QByteArray VoltageOK = QByteArrayLiteral("VelonVoltageOK");
    static inline const QByteArray VoltageLow = QByteArrayLiteral("VelonVoltageLow");

    LineSupervision(ModemLines *lines, ClientSender *sender, QObject *parent = nullptr);

    bool cd() const { return m_cd; }
    bool cts() const { return m_cts; }
    bool dsr() const { return m_dsr; }
    bool rts() const { return m_rts; }
    bool dtr() const { return m_dtr; }

    // The boxes' values; a change runs the box's action.
    void setCd(bool on);
    void setCts(bool on);
    void setDsr(bool on);
    void setRts(bool on);
    void setDtr(bool on);

    void SendVelonCableStatus();
    void SendVelonVoltageStatus();
    // The same to one client (a newcomer: the others heard the status when it last changed).
    void SendVelonCableStatus(const QHostAddress &client);
    void SendVelonVoltageStatus(const QHostAddress &client);

    // Once a second: the boxes follow the port's inputs.
    void CDCTSTimer_Timer();
    // Once, a second after start: the start-up pulse train, then DTR on.
    void EnableWatchdogTimer_Timer();
    // The exit pulse train; exitPulseFinished follows.
    void startExitPulse();
    // The durations of the trains' steps and pauses in ms (tests shorten them).
    void setPulseTiming(int step, int startupPause, int exitPause);

    QTimer CDCTSTimer;
    QTimer EnableWatchdogTimer;

signals:
    void linesChanged();
    // CommsErrorLabel reads "...initialising, please wait..." while the start-up train runs.
    void initialising(bool running);
    void startupPulseFinished();
    void exitPulseFinished();

private:
    ModemLines *m_lines;
    ClientSender *m_sender;
    LinePulseTrain m_train;
    bool m_exiting = false;
    bool m_cd = false;
    bool m_cts = false;
    bool m_dsr = false;
    bool m_rts = false;
    bool m_dtr = false;
    int m_step = 200;
    int m_startupPause = 500;
    int m_exitPause = 300;
};
