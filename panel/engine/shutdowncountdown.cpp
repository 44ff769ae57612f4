/*
 * Counts a shutdown warning down once a second, flipping the picture's state on each tick. At zero
 * it runs the function given to setShutdown and reports by signal whether it started.
 */
#include "shutdowncountdown.h"

ShutdownCountdown::ShutdownCountdown(QObject *parent) : QObject(parent)
{
    ShutdownTimer.setInterval(1000);
    connect(&ShutdownTimer, &QTimer::timeout, this, &ShutdownCountdown::ShutdownTimer_Timer);
}

void ShutdownCountdown::CommenceShutDown(int HowmanySeconds)
{
    m_remaining = HowmanySeconds;
    ShutdownTimer.start();
}

void ShutdownCountdown::cancel()
{
    ShutdownTimer.stop();
}

void ShutdownCountdown::ShutdownTimer_Timer()
{
    m_imageVisible = !m_imageVisible;
    --m_remaining;
    // Starting at 3 shows "2 seconds", then "1 seconds", and the third tick runs the command; a
    // start of 1 or less runs it on the first tick.
    if (m_remaining < 1) {
        ShutdownTimer.stop();
        emit ticked(QString(), m_imageVisible);
        QString error;
        if (m_shutdown && m_shutdown(&error))
            emit shutdownStarted();
        else
            emit failed(error.isEmpty() ? QStringLiteral("No shutdown command is set") : error);
        return;
    }
    emit ticked(QString::number(m_remaining) + QStringLiteral(" seconds"), m_imageVisible);
}
