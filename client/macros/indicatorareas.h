#pragma once

#include "macromonitorline.h"

#include <QSqlDatabase>
#include <bitset>

// IndicatorAreas: the areas that have a colour entry in PlanAreaColours, whose preset changes
// concern the plan view. Reloaded at start-up and after the indicator set-up saves.
class IndicatorAreas
{
public:
    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }

    void GetIndicatorChanges(const QSqlDatabase &db);
    bool contains(int area) const { return area >= 0 && area <= 255 && m_areas.test(std::size_t(area)); }
    int count() const { return int(m_areas.count()); }

private:
    std::bitset<256> m_areas;
    MonitorSink m_monitor;
};
