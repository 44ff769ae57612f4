/*
 * Runs the steps in list order, checking the stop callback before each one. It then announces the
 * step, shows its splash text and waits before calling the action.
 */
#include "stepsequence.h"

StepSequence::StepSequence(QObject *parent) : QObject(parent) {}

StepSequence::Outcome StepSequence::run()
{
    for (const Step &step : std::as_const(m_steps)) {
        // Set before the stop check, so a stop or a failure both report this step's number.
        m_lastStep = step.number;
        if (m_stop && m_stop())
            return Outcome::Stopped;
        emit stepStarted(step.number, step.name);
        if (!step.splashText.isEmpty() && m_splash)
            m_splash(step.splashText);
        if (step.waitMs > 0 && m_wait)
            m_wait(step.waitMs);
        if (step.action && !step.action())
            return Outcome::Failed;
    }
    m_lastStep = 0;
    return Outcome::Completed;
}
