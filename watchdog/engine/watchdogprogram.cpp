/*
 * Keeps the host name and title, shows the warning and starts the shared countdown when an object
 * expires, and calls the restart function when the countdown's restartDue arrives; end stops the
 * countdown before it announces the end.
 */
#include "watchdogprogram.h"

WatchDogProgram::WatchDogProgram(QObject *parent) : QObject(parent)
{
    connect(&m_countdown, &WarningCountdown::restartDue, this, &WatchDogProgram::requestRestart);
}

QString WatchDogProgram::title() const
{
    return HostName.isEmpty() ? QStringLiteral("WatchDog") : QStringLiteral("WatchDog for ") + HostName;
}

void WatchDogProgram::setHostName(const QString &name)
{
    HostName = name;
    emit titleChanged(title());
}

void WatchDogProgram::RebootPC(bool /*useForce*/)
{
    // qMax shows a TimeOut of 0 or below as 0 s.
    emit logLine(QStringLiteral("The host application %1 is not responding: restart in %2 s")
                     .arg(HostName)
                     .arg(qMax(m_countdown.TimeOut, 0)));
    m_warningShown = true;
    emit warningRequested();
    m_countdown.start();
}

void WatchDogProgram::end(const QString &reason)
{
    m_countdown.CountdownTimer.stop();
    emit logLine(QStringLiteral("Ends: ") + reason);
    emit ended(reason);
}

void WatchDogProgram::requestRestart()
{
    // Counted even when the restart fails, so restartRequests shows every attempt.
    ++m_restartRequests;
    QString error;
    // With no restart function set, error stays empty and the log says that no restart is
    // configured.
    if (m_restart && m_restart(&error)) {
        emit logLine(QStringLiteral("Restart requested"));
        return;
    }
    // The window stays with the countdown stopped; a further expiry asks again.
    emit logLine(error.isEmpty() ? QStringLiteral("No restart is configured") : error);
}
