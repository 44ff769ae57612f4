#pragma once

#include <QList>
#include <optional>

// The flashes of the console's area squares still to be undone, oldest first: the area and the
// time of the flash in seconds since midnight. A flash is undone once more than a second has
// passed; a flood of flashes is cut back so the list never holds more than a few hundred.
class AreaFlashList
{
public:
    static constexpr int Ceiling = 500;
    static constexpr int DropCount = 400;

    void append(int area, double secondsSinceMidnight);
    bool isEmpty() const { return m_flashes.isEmpty(); }
    int size() const { return int(m_flashes.size()); }

    // One tick of the icon timer at now (seconds since midnight): drops the oldest 400 flashes
    // when more than 500 wait, then returns the area whose oldest flash is over (removing it),
    // or nothing when the oldest flash is still recent or none waits.
    std::optional<int> takeExpired(double now);

    static double secondsSinceMidnight();

private:
    struct Flash
    {
        int area;
        double at;
    };
    QList<Flash> m_flashes;
};
