/*
 * Reads a plan indicator's controllable channels with one prepared query, taking each name from
 * the area's AreaChannels row through a subquery. A failed query stores the driver's error text
 * and returns an empty list.
 */
#include "indicatorchannels.h"

#include <QSqlError>
#include <QSqlQuery>

QList<IndicatorChannels::Row> IndicatorChannels::rows(qint64 planIndicatorId, int area) const
{
    QList<Row> result;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT PlanIndicatorChannels.Channel, PlanIndicatorChannels.Switching,"
        " (SELECT AreaChannels.Channelname FROM AreaChannels WHERE AreaChannels.Area = ?"
        "  AND AreaChannels.Channel = PlanIndicatorChannels.Channel LIMIT 1)"
        " FROM PlanIndicatorChannels INNER JOIN PlanIndicators"
        " ON PlanIndicatorChannels.PlanIndicator_ID = PlanIndicators.PlanIndicator_ID"
        " WHERE PlanIndicatorChannels.PlanIndicator_ID = ? ORDER BY PlanIndicatorChannels.Channel"));
    // Positional binds follow the text: the area fills the name subquery's placeholder, which
    // comes first, then the indicator fills the WHERE clause.
    query.addBindValue(area);
    query.addBindValue(planIndicatorId);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next()) {
        const int channel = query.value(0).toInt();
        if (channel >= 1 && channel <= 255)
            result << Row{channel, query.value(1).toInt() != 0, query.value(2).toString()};
    }
    return result;
}
