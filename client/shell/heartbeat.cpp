/*
 * Counts minute ticks once started and emits lives() on every tenth tick, that is every ten
 * minutes.
 */
#include "heartbeat.h"

HeartBeat::HeartBeat(QObject *parent) : QObject(parent)
{
    HeartBeatTimer.setInterval(60000);
    connect(&HeartBeatTimer, &QTimer::timeout, this, &HeartBeat::HeartBeatTimer_Timer);
}

void HeartBeat::HeartBeatTimer_Timer()
{
    ++HeartBeatCount;
    if (HeartBeatCount == 10) {
        HeartBeatCount = 0;
        emit lives();
    }
}
