/*
 * A QTimer drives the seek. Each tick asks channel SeekChannel twice through m_request and moves
 * to the next number. After channel 255 the seek stops, resets SeekChannel to 0 and emits finished
 * with the channels 1..255 whose level BusState knows. stop() keeps SeekChannel, so start()
 * resumes where the seek stopped.
 */
#include "channelseek.h"

#include "busstate.h"

ChannelSeek::ChannelSeek(const BusState &state, std::function<void(int, int)> request, QObject *parent)
    : QObject(parent), m_state(state), m_request(std::move(request))
{
    requestleveltimer.setInterval(StepMs);
    connect(&requestleveltimer, &QTimer::timeout, this, &ChannelSeek::requestleveltimer_Timer);
}

void ChannelSeek::start(int area)
{
    m_area = area;
    requestleveltimer.start();
}

void ChannelSeek::finishEarly()
{
    // Moves to 254, so the next two ticks ask 254 and 255. A seek already past 254 is left as it
    // is.
    if (SeekChannel < LastChannel - 1)
        SeekChannel = LastChannel - 1;
}

void ChannelSeek::stop()
{
    requestleveltimer.stop();
}

void ChannelSeek::requestleveltimer_Timer()
{
    const int n = SeekChannel;
    emit stepping(n);
    // Two identical requests per step: a busy line may lose one.
    m_request(m_area, n);
    m_request(m_area, n);
    SeekChannel = n + 1;
    if (SeekChannel <= LastChannel)
        return;
    requestleveltimer.stop();
    SeekChannel = 0;
    QList<int> found;
    for (int c = 1; c <= LastChannel; ++c)
        if (m_state.ChannelLevel(m_area, c) != BusState::NoLevel)
            found << c;
    emit finished(m_area, found);
}
