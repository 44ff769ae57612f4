#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// What the indicators of one area on one drawing show for the preset the bus reported: the
// default pass gives every indicator of an area that has a colour row on the drawing a square in
// the area's default colour (no icon), the mapped pass then gives those whose area maps the
// preset a circle in the preset's colour, or its icon. Indicators of areas without a colour row
// on the drawing are not in the result: they keep their look.
class IndicatorStatus
{
public:
    struct Look
    {
        bool mapped = false; // circle in the preset's colour; else a square in the default colour
        qint64 colour = 0;   // red + 256 * green + 65536 * blue
        QString icon;        // a picture file shown instead of the marker; empty: the marker
        QString toolTip;
    };

    explicit IndicatorStatus(const QSqlDatabase &db) : m_db(db) {}

    // Indicator index -> its look. Names missing from AreaNames and PresetNames read as numbers.
    QHash<int, Look> IndicatorChange(qint64 drawingId, int area, int preset) const;
    QString lastError() const { return m_lastError; }

private:
    QString areaName(int area) const;
    QString presetName(int area, int preset) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
