#pragma once

#include "clocktimer.h"

#include <QObject>
#include <QString>

class WatchDogProgram;

// One watchdog object, created for a host: its period timer (Tmr) starts at creation with 60 s,
// every pulse starts a full period again, and a period without one shows the warning and starts
// the countdown to the restart. The methods return an empty text, or why they failed.
class WatchDogClass : public QObject
{
    Q_OBJECT

public:
    // The longest period: a day.
    static constexpr qint64 MaxTimeOut = 24LL * 60 * 60 * 1000;
    static constexpr int DefaultTimeOut = 60000;

    explicit WatchDogClass(WatchDogProgram *program, QObject *parent = nullptr);

    QString RebootPC(bool UseForce);
    QString WatchDogPulse();
    QString TimeOut(qint64 TimeInterval);
    QString SetHostName(const QString &TheHostName);
    QString SetUserWarningTimeout(qint64 TheTimeOut);
    QString CloseMe();

    // The period in milliseconds; 0: the timer is stopped and never expires.
    int period() const { return m_period; }

    // The period timer; its interval is the period (0: never expires). It follows the clock seam.
    ClockTimer Tmr;

private:
    void restartPeriod();
    void Tmr_Timer();

    WatchDogProgram *m_program;
    int m_period = DefaultTimeOut;
};
