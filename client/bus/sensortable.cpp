/*
 * Box 1..255 is kept at index box - 1; the setters pass over any other box number.
 */
#include "sensortable.h"

void SensorTable::setSensorLux(int box, double lux)
{
    if (isBox(box))
        m_lux[std::size_t(box - 1)] = lux;
}

void SensorTable::setSensorSetup(int box, double calibration, const QString &description)
{
    if (!isBox(box))
        return;
    m_calibration[std::size_t(box - 1)] = calibration;
    m_description[std::size_t(box - 1)] = description;
}
