/*
 * Runs a timer on either the system clock or the pinned test clock. When the clock is not pinned,
 * start() hands the work to a QTimer. When it is pinned, start() records a due moment and an order
 * number in a registry shared by all instances and guarded by registryMutex. fireDueUntil then
 * repeatedly takes the earliest due timer, moves the pinned clock to its due moment, reschedules
 * or removes it, and emits timeout.
 */
#include "clocktimer.h"

#include "clock.h"

#include <QList>
#include <QMutex>
#include <QPointer>

namespace {
QMutex registryMutex;
QList<ClockTimer *> pinnedTimers; // started on the pinned clock and not yet stopped
// Rises with each start and each repeat, so timers due at the same moment fire in the order they
// were started or last rescheduled.
quint64 nextOrder = 0;
} // namespace

ClockTimer::ClockTimer(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

ClockTimer::~ClockTimer()
{
    unregister();
}

void ClockTimer::setInterval(int milliseconds)
{
    // A pinned timer that is already running keeps its m_due until it is started again; only its
    // later repeats use the new interval.
    m_interval = qMax(0, milliseconds);
    m_timer.setInterval(m_interval);
}

void ClockTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    m_timer.setSingleShot(singleShot);
}

void ClockTimer::start(int milliseconds)
{
    setInterval(milliseconds);
    start();
}

void ClockTimer::start()
{
    // Stopping first means a restart never leaves the timer registered twice or leaves the QTimer
    // running beside it.
    stop();
    // This is checked only at start: a timer started on the system clock stays a QTimer even if a
    // test pins the clock afterwards.
    if (!Clock::isFake()) {
        m_timer.start();
        return;
    }
    QMutexLocker lock(&registryMutex);
    m_onPinnedClock = true;
    // For example, pinned at 12:00:00 with interval 1500, the timer is due at 12:00:01.500.
    m_due = Clock::now().addMSecs(m_interval);
    m_order = nextOrder++;
    pinnedTimers.append(this);
}

void ClockTimer::stop()
{
    m_timer.stop();
    unregister();
}

bool ClockTimer::isActive() const
{
    return m_onPinnedClock || m_timer.isActive();
}

void ClockTimer::unregister()
{
    QMutexLocker lock(&registryMutex);
    if (m_onPinnedClock) {
        pinnedTimers.removeOne(this);
        m_onPinnedClock = false;
    }
}

void ClockTimer::fireDueUntil(const QDateTime &until)
{
    for (;;) {
        QPointer<ClockTimer> due;
        {
            QMutexLocker lock(&registryMutex);
            ClockTimer *first = nullptr;
            // This takes the earliest due moment at or before until; on a tie, the lower order
            // wins.
            for (ClockTimer *timer : std::as_const(pinnedTimers)) {
                if (timer->m_due <= until &&
                    (!first || timer->m_due < first->m_due ||
                     (timer->m_due == first->m_due && timer->m_order < first->m_order)))
                    first = timer;
            }
            if (!first)
                return;
            due = first;
            Clock::setFake(first->m_due);
            if (first->m_singleShot) {
                pinnedTimers.removeOne(first);
                first->m_onPinnedClock = false;
            } else {
                // A zero interval still moves on, so that one advance cannot fire it forever.
                first->m_due = first->m_due.addMSecs(qMax(1, first->m_interval));
                first->m_order = nextOrder++;
            }
        }
        // The signal is emitted outside the lock because start() and stop() lock the same
        // non-recursive mutex, so a slot that calls them would otherwise deadlock.
        emit due->timeout();
    }
}
