#include "watchdogclass.h"

#include "watchdogprogram.h"

#include <limits>

WatchDogClass::WatchDogClass(WatchDogProgram *program, QObject *parent) : QObject(parent), m_program(program)
{
    Tmr.setSingleShot(true);
    connect(&Tmr, &ClockTimer::timeout, this, &WatchDogClass::Tmr_Timer);
    restartPeriod();
}

void WatchDogClass::restartPeriod()
{
    Tmr.stop();
    // A period of 0 never expires (a zero-interval timer would fire at once instead).
    if (m_period > 0)
        Tmr.start(m_period);
}

void WatchDogClass::Tmr_Timer()
{
    Tmr.stop();
    RebootPC(true);
}

QString WatchDogClass::RebootPC(bool UseForce)
{
    m_program->RebootPC(UseForce);
    return {};
}

QString WatchDogClass::WatchDogPulse()
{
    // A running countdown goes on: only the next period starts again.
    restartPeriod();
    return {};
}

QString WatchDogClass::TimeOut(qint64 TimeInterval)
{
    if (TimeInterval < 0 || TimeInterval > MaxTimeOut) {
        // The period in force goes on: a refused call must not stop the watching.
        return QStringLiteral("TimeOut must lie between 0 and %1 ms, not %2")
            .arg(MaxTimeOut)
            .arg(TimeInterval);
    }
    m_period = int(TimeInterval);
    restartPeriod();
    return {};
}

QString WatchDogClass::SetHostName(const QString &TheHostName)
{
    m_program->setHostName(TheHostName);
    return {};
}

QString WatchDogClass::SetUserWarningTimeout(qint64 TheTimeOut)
{
    if (TheTimeOut < std::numeric_limits<qint16>::min() || TheTimeOut > std::numeric_limits<qint16>::max())
        return QStringLiteral("SetUserWarningTimeout takes a 16-bit number of seconds, not %1")
            .arg(TheTimeOut);
    m_program->countdown().TimeOut = int(qMin<qint64>(qAbs(TheTimeOut), 60));
    return {};
}

QString WatchDogClass::CloseMe()
{
    m_program->end(QStringLiteral("CloseMe"));
    return {};
}
