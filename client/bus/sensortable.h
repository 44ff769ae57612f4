#pragma once

#include <QString>
#include <array>

// What the client knows of each light-sensor box 1..255: the last lux reading heard on the bus,
// and the calibration factor and description of its set-up.
class SensorTable
{
public:
    static constexpr int LastBox = 255;

    static bool isBox(int box) { return box >= 1 && box <= LastBox; }

    double SensorLux(int box) const { return isBox(box) ? m_lux[std::size_t(box - 1)] : 0; }
    double SensorCalibration(int box) const { return isBox(box) ? m_calibration[std::size_t(box - 1)] : 0; }
    QString SensorDescription(int box) const { return isBox(box) ? m_description[std::size_t(box - 1)] : QString(); }

    void setSensorLux(int box, double lux);
    void setSensorSetup(int box, double calibration, const QString &description);

private:
    std::array<double, LastBox> m_lux{};
    std::array<double, LastBox> m_calibration{};
    std::array<QString, LastBox> m_description;
};
