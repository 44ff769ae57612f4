/*
 * Keeps pending flashes in a list, oldest first, and on each tick hands back at most one expired
 * area.
 */
#include "areaflashlist.h"

#include "clock.h"

#include <cmath>

void AreaFlashList::append(int area, double secondsSinceMidnight)
{
    m_flashes.append(Flash{area, secondsSinceMidnight});
}

std::optional<int> AreaFlashList::takeExpired(double now)
{
    if (m_flashes.isEmpty())
        return std::nullopt;
    // Example: at 501 waiting, the oldest 400 go and 101 remain.
    if (m_flashes.size() > Ceiling)
        m_flashes.remove(0, DropCount);
    // The absolute difference also ends a flash whose time lies across midnight.
    if (std::abs(m_flashes.first().at - now) > 1.0)
        return m_flashes.takeFirst().area;
    return std::nullopt;
}

double AreaFlashList::secondsSinceMidnight()
{
    return Clock::now().time().msecsSinceStartOfDay() / 1000.0;
}
