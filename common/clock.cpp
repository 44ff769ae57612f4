#include "clock.h"

#include "clocktimer.h"
#include "datetext.h"

#include <QMutex>

namespace {
QMutex mutex;
QDateTime fakeNow;
} // namespace

namespace Clock {

QDateTime now()
{
    QMutexLocker lock(&mutex);
    if (fakeNow.isValid())
        return fakeNow;
    // Through the zone looked up once: the C library would check the zone file at every call.
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), DateText::zone());
}

QDate today()
{
    return now().date();
}

void setFake(const QDateTime &moment)
{
    QMutexLocker lock(&mutex);
    fakeNow = moment;
}

void advance(qint64 milliseconds)
{
    QDateTime until;
    {
        QMutexLocker lock(&mutex);
        if (!fakeNow.isValid())
            return;
        until = fakeNow.addMSecs(milliseconds);
    }
    // The timers due on the way fire at their own moments, each seeing the clock at it.
    ClockTimer::fireDueUntil(until);
    QMutexLocker lock(&mutex);
    if (fakeNow.isValid())
        fakeNow = until;
}

void clearFake()
{
    QMutexLocker lock(&mutex);
    fakeNow = QDateTime();
}

bool isFake()
{
    QMutexLocker lock(&mutex);
    return fakeNow.isValid();
}

} // namespace Clock
