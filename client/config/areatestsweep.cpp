/*
 * Runs a one-shot sweep: start sends area 1 at once, then each timer tick sends the next preset 1
 * packet until area 255 is sent, when the timer stops and finished is emitted.
 */
#include "areatestsweep.h"

#include "vantorelmodule.h"

const QString AreaTestSweep::Question = QStringLiteral(
    "This command will send Areas 1 to 255 to Preset 1, in 1 second intervals. Useful for finding a "
    "particular circuit.\r\rAre you sure you wish to continue ?");

AreaTestSweep::AreaTestSweep(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AreaTestSweep::sendNext);
}

void AreaTestSweep::start()
{
    if (isRunning() || !m_send)
        return;
    m_nextArea = 1;
    sendNext();
    m_timer.start();
}

void AreaTestSweep::sendNext()
{
    if (m_nextArea < 1)
        return;
    m_send(VantorelModule::PresetPacket(m_nextArea, 1));
    // After area 255 the counter goes back to 0, which isRunning reads as idle and sendNext
    // ignores.
    if (++m_nextArea > 255) {
        m_nextArea = 0;
        m_timer.stop();
        emit finished();
    }
}
