#pragma once

#include "clocktimer.h"

#include <QObject>

// The countdown of the warning window, without the window: the seconds left (TimeOut), the
// once-a-second tick that counts them down and asks for the restart at 0, and the blinking of the
// warning picture.
class WarningCountdown : public QObject
{
    Q_OBJECT

public:
    explicit WarningCountdown(QObject *parent = nullptr);

    // The seconds left; 0 until the host sets the warning length.
    int TimeOut = 0;
    // 1000 ms, stopped until the warning starts. It follows the clock seam.
    ClockTimer CountdownTimer;

    bool running() const { return CountdownTimer.isActive(); }
    // The warning begins, or begins again after a further expiry: the tick starts.
    void start();
    void CountdownTimer_Timer();

signals:
    // The seconds left after a tick.
    void counted(int secondsLeft);
    // The countdown has run out: restart the PC now.
    void restartDue();
    // Every tick: bring the window back to the front and show or hide the picture.
    void tick(bool imageVisible);

private:
    bool m_imageVisible = true;
};
