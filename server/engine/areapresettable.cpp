/*
 * Stores one preset per area at index area minus one and signals every accepted write, even of an
 * unchanged value.
 */
#include "areapresettable.h"

AreaPresetTable::AreaPresetTable(QObject *parent)
    : QObject(parent)
{
}

int AreaPresetTable::preset(int area) const
{
    return area >= 1 && area <= 255 ? m_presets[area - 1] : 0;
}

void AreaPresetTable::setPreset(int area, int preset)
{
    if (area < 1 || area > 255)
        return;
    m_presets[area - 1] = quint16(preset);
    emit presetChanged(area, preset);
}
