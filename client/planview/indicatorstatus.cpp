/*
 * Builds the look of every indicator of one area on one drawing for a reported preset.
 * IndicatorChange reads the area and preset names for the tool tips. A default pass then gives
 * each indicator joined to a colour row a square in the area's default colour. A mapped pass
 * overwrites the indicators whose area maps the preset. Either query failing records its reason in
 * m_lastError and returns what was built so far.
 */
#include "indicatorstatus.h"

#include "boundsql.h"

#include <QSqlQuery>
#include <QVariant>

QString IndicatorStatus::areaName(int area) const
{
    QSqlQuery q =
        BoundSql::run(m_db, QStringLiteral("SELECT AreaName FROM AreaNames WHERE Area = ? LIMIT 1"), {area});
    // A missing row and a blank name both fall back to the number, so area 7 with no AreaNames row
    // reads "7".
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(area) : name;
}

QString IndicatorStatus::presetName(int area, int preset) const
{
    QSqlQuery q = BoundSql::run(
        m_db, QStringLiteral("SELECT PresetName FROM PresetNames WHERE Area = ? AND Preset = ? LIMIT 1"),
        {area, preset});
    const QString name = q.next() ? q.value(0).toString().trimmed() : QString();
    return name.isEmpty() ? QString::number(preset) : name;
}

QHash<int, IndicatorStatus::Look> IndicatorStatus::IndicatorChange(qint64 drawingId, int area,
                                                                   int preset) const
{
    QHash<int, Look> looks;
    m_lastError.clear();
    const QString areaText = areaName(area);
    const QString presetText = presetName(area, preset);

    QSqlQuery defaults = BoundSql::run(
        m_db,
        QStringLiteral("SELECT i.\"Index\", IFNULL(c.DefaultColour, 0) FROM PlanIndicators i "
                       "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
                       "WHERE i.WMFFile_ID = ? AND i.Area = ? ORDER BY c.PlanAreaColour_ID"),
        {drawingId, area}, &m_lastError);
    // When the first query fails the result is empty, so no indicator changes its look.
    if (!defaults.isActive())
        return looks;
    const QString unmapped = QStringLiteral("Area ") + areaText + QStringLiteral(" Preset ") + presetText +
                             QStringLiteral(" (no colour mapped for this)");
    while (defaults.next()) {
        const int index = defaults.value(0).toInt();
        // An indicator joined to several colour rows keeps the first by PlanAreaColour_ID; later
        // rows do not overwrite it.
        if (!looks.contains(index))
            looks.insert(index, Look{false, defaults.value(1).toLongLong(), QString(), unmapped});
    }

    QSqlQuery mapped = BoundSql::run(
        m_db,
        QStringLiteral("SELECT i.\"Index\", IFNULL(p.Colour, 0), IFNULL(p.Icon, '') FROM PlanIndicators i "
                       "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
                       "JOIN PlanPresetColours p ON p.PlanAreaColour_ID = c.PlanAreaColour_ID "
                       "WHERE i.WMFFile_ID = ? AND i.Area = ? AND p.Preset = ? "
                       "ORDER BY c.PlanAreaColour_ID, p.rowid"),
        {drawingId, area, preset}, &m_lastError);
    // If the mapped query fails, the default looks already gathered are still returned.
    if (!mapped.isActive())
        return looks;
    const QString inPreset = QStringLiteral("Area ") + areaText + QStringLiteral(" in Preset ") + presetText;
    QHash<int, bool> done;
    while (mapped.next()) {
        const int index = mapped.value(0).toInt();
        // The first mapping row found counts, as the first row of a logical key always does.
        if (done.contains(index))
            continue;
        done.insert(index, true);
        // insert replaces the default look of the same index, so an indicator whose area maps the
        // preset ends as a circle, with its icon when the row has one.
        looks.insert(
            index, Look{true, mapped.value(1).toLongLong(), mapped.value(2).toString().trimmed(), inPreset});
    }
    return looks;
}
