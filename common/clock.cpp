#include "clock.h"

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
    QMutexLocker lock(&mutex);
    if (fakeNow.isValid())
        fakeNow = fakeNow.addMSecs(milliseconds);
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
