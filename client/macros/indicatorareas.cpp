/*
 * Fills a 256-bit set with the areas listed in PlanAreaColours; it is reset first, so a failed
 * query leaves no indicator areas.
 */
#include "indicatorareas.h"

#include <QSqlError>
#include <QSqlQuery>

void IndicatorAreas::GetIndicatorChanges(const QSqlDatabase &db)
{
    m_areas.reset();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Area FROM PlanAreaColours GROUP BY Area"))) {
        if (m_monitor)
            m_monitor(macroMonitorLine(MonitorOrigin::Error, {},
                                       QStringLiteral("The plan-view indicator areas could not be loaded: ") +
                                           query.lastError().text()));
        return;
    }
    while (query.next()) {
        const int area = query.value(0).toInt();
        // An area outside 0..255 has no bit and is skipped without a monitor line.
        if (area >= 0 && area <= 255)
            m_areas.set(std::size_t(area));
    }
}
