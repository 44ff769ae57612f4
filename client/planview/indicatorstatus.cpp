#include "indicatorstatus.h"

#include "plansql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString IndicatorStatus::areaName(int area) const
{
    bool qOk = false;
    QSqlQuery q = PlanSql::run(m_db, QStringLiteral("SELECT AreaName FROM AreaNames WHERE Area = ? LIMIT 1"),
                               {area}, &qOk);
    const QString name = qOk && q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(area) : name;
}

QString IndicatorStatus::presetName(int area, int preset) const
{
    bool qOk = false;
    QSqlQuery q = PlanSql::run(
        m_db, QStringLiteral("SELECT PresetName FROM PresetNames WHERE Area = ? AND Preset = ? LIMIT 1"),
        {area, preset}, &qOk);
    const QString name = qOk && q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(preset) : name;
}

QHash<int, IndicatorStatus::Look> IndicatorStatus::IndicatorChange(qint64 drawingId, int area,
                                                                   int preset) const
{
    QHash<int, Look> looks;
    m_lastError.clear();
    const QString areaText = areaName(area);
    const QString presetText = presetName(area, preset);

    bool defaultsOk = false;
    QSqlQuery defaults = PlanSql::run(
        m_db,
        QStringLiteral("SELECT i.\"Index\", IFNULL(c.DefaultColour, 0) FROM PlanIndicators i "
                       "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
                       "WHERE i.WMFFile_ID = ? AND i.Area = ? ORDER BY c.PlanAreaColour_ID"),
        {drawingId, area}, &defaultsOk);
    if (!defaultsOk) {
        m_lastError = defaults.lastError().text();
        return looks;
    }
    const QString unmapped = QStringLiteral("Area ") + areaText + QStringLiteral(" Preset ") + presetText +
                             QStringLiteral(" (no colour mapped for this)");
    while (defaults.next()) {
        const int index = defaults.value(0).toInt();
        if (!looks.contains(index))
            looks.insert(index, Look{false, defaults.value(1).toLongLong(), QString(), unmapped});
    }

    bool mappedOk = false;
    QSqlQuery mapped = PlanSql::run(
        m_db,
        QStringLiteral("SELECT i.\"Index\", IFNULL(p.Colour, 0), IFNULL(p.Icon, '') FROM PlanIndicators i "
                       "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
                       "JOIN PlanPresetColours p ON p.PlanAreaColour_ID = c.PlanAreaColour_ID "
                       "WHERE i.WMFFile_ID = ? AND i.Area = ? AND p.Preset = ? "
                       "ORDER BY c.PlanAreaColour_ID, p.rowid"),
        {drawingId, area, preset}, &mappedOk);
    if (!mappedOk) {
        m_lastError = mapped.lastError().text();
        return looks;
    }
    const QString inPreset = QStringLiteral("Area ") + areaText + QStringLiteral(" in Preset ") + presetText;
    QHash<int, bool> done;
    while (mapped.next()) {
        const int index = mapped.value(0).toInt();
        // The first mapping row found counts, as the first row of a logical key always does.
        if (done.contains(index))
            continue;
        done.insert(index, true);
        looks.insert(
            index, Look{true, mapped.value(1).toLongLong(), mapped.value(2).toString().trimmed(), inPreset});
    }
    return looks;
}
