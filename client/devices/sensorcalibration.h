#pragma once

#include <QString>
#include <optional>

// The texts that keep a sensor's reading, its calibration factor and the actual lux measured at
// it in step: the corrected reading is reading x factor everywhere (list, log).
namespace SensorCalibration {

// The actual lux a reading implies with a factor: "0.000".
QString actualText(double reading, double factor);
// The factor that turns a reading into the actual lux measured, "0.000"; none while the reading
// is 0 or below (the factor then stays as it is).
std::optional<QString> factorText(double reading, double actual);
// A corrected reading in the sensor list: a whole number, empty when it rounds to 0.
QString luxCellText(double corrected);

} // namespace SensorCalibration
