/*
 * Mirrors the port's handshake lines in bool fields and tells clients about cable and voltage
 * through ClientSender. CDCTSTimer polls the inputs, and each input setter acts only on a change,
 * so a status is sent once per transition, while setRts and setDtr always write the port.
 * EnableWatchdogTimer starts the start-up train; startExitPulse marks exiting so the shared
 * train's finish can be told apart.
 */
#include "linesupervision.h"

#include "clientsender.h"
#include "modemlines.h"

LineSupervision::LineSupervision(ModemLines *lines, ClientSender *sender, QObject *parent)
    : QObject(parent), m_lines(lines), m_sender(sender)
{
    CDCTSTimer.setInterval(1000);
    connect(&CDCTSTimer, &QTimer::timeout, this, &LineSupervision::CDCTSTimer_Timer);
    EnableWatchdogTimer.setInterval(1000);
    connect(&EnableWatchdogTimer, &QTimer::timeout, this, &LineSupervision::EnableWatchdogTimer_Timer);
    // Each step inverts the stored m_rts, so the train starts from whatever RTS currently is.
    connect(&m_train, &LinePulseTrain::invertRts, this, [this] { setRts(!m_rts); });
    connect(&m_train, &LinePulseTrain::finished, this, [this] {
        // One train serves both pulses; m_exiting, set only by startExitPulse, tells which one
        // ended and is cleared here.
        if (m_exiting) {
            m_exiting = false;
            emit exitPulseFinished();
            return;
        }
        // DTR is switched on only after the start-up train, never after the exit one.
        setDtr(true);
        emit initialising(false);
        emit startupPulseFinished();
    });
}

void LineSupervision::setPulseTiming(int step, int startupPause, int exitPause)
{
    m_step = step;
    m_startupPause = startupPause;
    m_exitPause = exitPause;
}

void LineSupervision::setCd(bool on)
{
    if (on == m_cd)
        return;
    m_cd = on;
    emit linesChanged();
    SendVelonCableStatus();
}

void LineSupervision::setCts(bool on)
{
    if (on == m_cts)
        return;
    m_cts = on;
    emit linesChanged();
    SendVelonVoltageStatus();
}

void LineSupervision::setDsr(bool on)
{
    if (on == m_dsr)
        return;
    m_dsr = on;
    emit linesChanged();
}

void LineSupervision::setRts(bool on)
{
    m_rts = on;
    m_lines->setRts(on);
    emit linesChanged();
}

void LineSupervision::setDtr(bool on)
{
    m_dtr = on;
    m_lines->setDtr(on);
    emit linesChanged();
}

void LineSupervision::SendVelonCableStatus()
{
    // CD set is reported as an unplugged cable, and CTS set below as low voltage.
    m_sender->sendToAll(m_cd ? CableUnplugged : CableOK);
}

void LineSupervision::SendVelonVoltageStatus()
{
    m_sender->sendToAll(m_cts ? VoltageLow : VoltageOK);
}

void LineSupervision::SendVelonCableStatus(const QHostAddress &client)
{
    m_sender->sendTo(m_cd ? CableUnplugged : CableOK, client);
}

void LineSupervision::SendVelonVoltageStatus(const QHostAddress &client)
{
    m_sender->sendTo(m_cts ? VoltageLow : VoltageOK, client);
}

void LineSupervision::CDCTSTimer_Timer()
{
    setCd(m_lines->cd());
    setCts(m_lines->cts());
    setDsr(m_lines->dsr());
}

void LineSupervision::EnableWatchdogTimer_Timer()
{
    // Stopped first, so the repeating one-second timer runs this only once.
    EnableWatchdogTimer.stop();
    // Closing already: the exit train runs and the start-up train has nothing left to do.
    if (m_exiting)
        return;
    emit initialising(true);
    m_train.start(LinePulseTrain::startup(m_step, m_startupPause));
}

void LineSupervision::startExitPulse()
{
    m_exiting = true;
    EnableWatchdogTimer.stop();
    m_train.start(LinePulseTrain::exit(m_step, m_exitPause));
}
