#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A time of day that comes once a day: check() is true when the clock has passed it since the
// last check, whether the tick came late or twice in one second, and once per day even when the
// clock is put back. An occurrence missed by more than the grace (the PC was asleep) is dropped.
class DailyTime
{
public:
    static constexpr int DefaultGraceSeconds = 300;

    explicit DailyTime(QTime at = QTime(0, 0), int graceSeconds = DefaultGraceSeconds)
        : m_at(at), m_graceSeconds(graceSeconds)
    {
    }

    QTime at() const { return m_at; }
    // The first check only notes the time: a program started after the time waits for tomorrow.
    bool check(const QDateTime &now);

private:
    QTime m_at;
    int m_graceSeconds;
    QDateTime m_last;
    QDate m_firedFor;
};
