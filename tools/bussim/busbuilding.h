#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

// The building the simulated bus stands for: its areas (channel count, stored preset levels,
// the preset it starts in), the devices that answer a version request and the light sensors.
// Read from a small JSON file, or the built-in default building.
class BusBuilding
{
public:
    struct Area
    {
        int channels = 0;
        int initialPreset = 1;
        // Level bytes of channels 1, 2, ... that each preset sets; channels past the end of a
        // list, and presets not listed, leave the channels as they are.
        QMap<int, QList<int>> presetLevels;
    };
    struct Version
    {
        int major = 0;
        int minor = 0;
    };
    using DeviceKey = QPair<int, int>; // (device code, box)

    QMap<int, Area> areas;            // by area number 1..255
    QMap<DeviceKey, Version> devices; // devices that answer a version request
    QMap<int, int> sensorLux;         // lux of each light-sensor box 1..255

    // Eight areas of four channels, presets 1 (full) to 4 (off); two devices; two sensors.
    static BusBuilding defaultBuilding();
    // Parses the JSON form; on failure returns nullopt and says why in error.
    static std::optional<BusBuilding> fromJson(const QByteArray &json, QString *error);
    static std::optional<BusBuilding> load(const QString &path, QString *error);
};
