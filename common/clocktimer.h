#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// A timer that follows the clock seam: on the system clock it is a QTimer; started while a test
// has pinned the clock (Clock::setFake), it fires when Clock::advance moves the clock past its
// due moment, on the thread that advances the clock. Engines whose periods a test must run
// through (seconds, minutes) use it so that the test needs no real waiting.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }

    void start();
    void start(int milliseconds);
    void stop();
    bool isActive() const;

    // Tests only, through Clock::advance: fires, in order of their due moments, every timer on
    // the pinned clock that is due by `until`, setting the clock to each due moment as it fires.
    static void fireDueUntil(const QDateTime &until);

signals:
    void timeout();

private:
    void unregister();

    QTimer m_timer;
    int m_interval = 0;
    bool m_singleShot = false;
    // On the pinned clock: whether it is waiting, for when, and its place among timers due at
    // the same moment.
    bool m_onPinnedClock = false;
    QDateTime m_due;
    quint64 m_order = 0;
};
