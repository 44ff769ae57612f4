#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class BusState;

// The seek that finds an area's channels by asking every channel number 0..255 for its level,
// one number every 150 ms (each asked twice), and then lists every channel 1..255 whose level
// is known. It changes no stored data itself: the light-levels editor stores what finished()
// reports, so that an interrupted seek leaves the stored names as they were.
class ChannelSeek : public QObject
{
    Q_OBJECT
public:
    static constexpr int StepMs = 150;
    static constexpr int LastChannel = 255;

    // request: asks one channel's level on the bus.
    ChannelSeek(const BusState &state, std::function<void(int area, int channel)> request,
                QObject *parent = nullptr);

    // Starts (or goes on with) the seek of an area from SeekChannel().
    void start(int area);
    // "Finish seek": the seek asks 254 and 255 and then reports what is known.
    void finishEarly();
    // Stops without reporting (the window closes); SeekChannel() is kept.
    void stop();
    void reset() { SeekChannel = 0; }

    bool isRunning() const { return requestleveltimer.isActive(); }
    int area() const { return m_area; }
    int nextChannel() const { return SeekChannel; }
    QTimer &timer() { return requestleveltimer; }

signals:
    // Before the channel is asked.
    void stepping(int channel);
    // The seek has asked channel 255: the channels 1..255 whose level is known.
    void finished(int area, const QList<int> &channels);

private:
    void requestleveltimer_Timer();

    const BusState &m_state;
    std::function<void(int, int)> m_request;
    QTimer requestleveltimer;
    int SeekChannel = 0;
    int m_area = 0;
};
