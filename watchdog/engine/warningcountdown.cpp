#include "warningcountdown.h"

WarningCountdown::WarningCountdown(QObject *parent) : QObject(parent)
{
    CountdownTimer.setInterval(1000);
    connect(&CountdownTimer, &ClockTimer::timeout, this, &WarningCountdown::CountdownTimer_Timer);
}

void WarningCountdown::start()
{
    // A running countdown keeps its rhythm when the period expires again.
    if (!CountdownTimer.isActive())
        CountdownTimer.start();
}

void WarningCountdown::CountdownTimer_Timer()
{
    --TimeOut;
    emit counted(TimeOut);
    if (TimeOut <= 0) {
        // The restart is asked for once; a later expiry starts the tick again and asks once more.
        CountdownTimer.stop();
        emit restartDue();
    }
    m_imageVisible = !m_imageVisible;
    emit tick(m_imageVisible);
}
