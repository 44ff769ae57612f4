/*
 * check() takes the latest occurrence of m_at that is not after now and fires when it lies after
 * the previous check, within the grace, on a date not yet fired.
 */
#include "dailytime.h"

#include <QTimeZone>

bool DailyTime::check(const QDateTime &now)
{
    const QDateTime last = m_last;
    m_last = now;
    if (!last.isValid() || !m_at.isValid())
        return false;
    QDateTime occurrence(now.date(), m_at, now.timeZone());
    if (occurrence > now)
        occurrence = QDateTime(now.date().addDays(-1), m_at, now.timeZone());
    if (occurrence <= last || occurrence.secsTo(now) > m_graceSeconds || occurrence.date() == m_firedFor)
        return false;
    m_firedFor = occurrence.date();
    return true;
}
