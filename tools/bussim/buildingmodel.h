#pragma once

#include "busbuilding.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <optional>

// The live state of the simulated building and what its bus devices do when they hear a
// packet: dimmers take preset recalls and channel levels and answer preset and level questions;
// devices answer version requests; light sensors answer light-level requests.
class BuildingModel
{
public:
    explicit BuildingModel(const BusBuilding &building);

    // Applies a packet heard on the bus and returns the packets the devices put on the bus in
    // answer, in order. Anything that is no valid packet changes nothing and is not answered.
    QList<QByteArray> hear(const QByteArray &packet);

    // The current preset of a configured area, the level byte of one of its channels.
    std::optional<int> preset(int area) const;
    std::optional<int> level(int area, int channel) const;

private:
    QList<QByteArray> hearLogical(const QByteArray &packet);
    QList<QByteArray> hearPhysical(const QByteArray &packet);
    // Area 0 recalls the preset in every area.
    void recall(int area, int preset);
    void recallOne(int area, int preset);

    BusBuilding m_building;
    QMap<int, int> m_preset;
    QMap<int, QList<int>> m_levels; // level byte of channels 1.. at index 0..
};
