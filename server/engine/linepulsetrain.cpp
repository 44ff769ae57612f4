/*
 * Runs a list of steps from one single-shot timer: start copies the list and runs the first step
 * at once, and each timeout runs the next, inverting RTS when the step asks and then waiting its
 * ms. After the last wait the list is cleared and finished is emitted. Calling start while a train
 * runs replaces it.
 */
#include "linepulsetrain.h"

LinePulseTrain::LinePulseTrain(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LinePulseTrain::runNext);
}

QList<LinePulseTrain::Step> LinePulseTrain::startup(int step, int pause)
{
    QList<Step> steps(10, Step{true, step});
    steps.append(Step{false, pause});
    steps.append(QList<Step>(10, Step{true, step}));
    return steps;
}

QList<LinePulseTrain::Step> LinePulseTrain::exit(int step, int pause)
{
    QList<Step> steps(5, Step{true, step});
    steps.append(Step{false, pause});
    steps.append(QList<Step>(5, Step{true, step}));
    steps.append(Step{false, pause});
    return steps;
}

void LinePulseTrain::start(const QList<Step> &steps)
{
    m_steps = steps;
    m_next = 0;
    runNext();
}

void LinePulseTrain::runNext()
{
    if (m_next >= m_steps.size()) {
        m_steps.clear();
        m_next = 0;
        emit finished();
        return;
    }
    const Step s = m_steps.at(m_next++);
    if (s.invert)
        emit invertRts();
    m_timer.start(s.wait);
}
