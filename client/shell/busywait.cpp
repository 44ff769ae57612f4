#include "busywait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace BusyWait {

void letEventsRun()
{
    QCoreApplication::processEvents();
}

void Waitfor(int ms)
{
    if (ms <= 0) {
        letEventsRun();
        return;
    }
    // Each wait has its own loop and timer: an inner wait ends only its own loop, and an outer
    // deadline that passes meanwhile ends the outer loop as soon as control returns to it.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

} // namespace BusyWait
