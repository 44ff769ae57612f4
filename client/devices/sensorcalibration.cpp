/*
 * Formats reading, factor and actual lux to three decimals, and a corrected reading to whole lux;
 * e.g. reading 200 with actual 300 gives factor "1.500".
 */
#include "sensorcalibration.h"

#include <cmath>

namespace SensorCalibration {

QString actualText(double reading, double factor)
{
    return QString::number(reading * factor, 'f', 3);
}

std::optional<QString> factorText(double reading, double actual)
{
    if (reading <= 0)
        return std::nullopt;
    return QString::number(actual / reading, 'f', 3);
}

QString luxCellText(double corrected)
{
    // 0.4 rounds to 0 and shows empty; 12.6 shows "13".
    const double whole = std::round(corrected);
    return whole == 0 ? QString() : QString::number(qint64(whole));
}

} // namespace SensorCalibration
