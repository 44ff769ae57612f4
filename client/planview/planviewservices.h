#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

// What the plan view needs of the rest of the client, handed over once by the main window.
struct PlanViewServices
{
    // The preset last heard for an area (0: none yet) and the bus request for it.
    std::function<int(int area)> areaPreset;
    std::function<void(int area)> askCurrentPreset;
    // Whether the area has colour mappings on any drawing, and the reload of that table.
    std::function<bool(int area)> isIndicatorArea;
    std::function<void()> getIndicatorChanges;
    // The configuration's "Lock Plan View": no indicator editing while it is on.
    std::function<bool()> locked;
    // The preset window of an indicator (an area of 0 is refused there, in a box over the plan
    // view given as over) and the light levels.
    std::function<void(int area, qint64 planIndicatorId, const QPoint &screenPos, QWidget *over)>
        showFloatingPresets;
    std::function<void(int area)> showLightLevels;
    // A monitor line stamped now.
    std::function<void(const QString &origin, const QString &comment)> monitor;
    // Tests answer the file and colour dialogs; empty: the real dialogs.
    std::function<QString(QWidget *parent, const QString &caption, const QString &filter)> chooseFile;
    std::function<bool(QWidget *parent, const QColor &initial, QColor *chosen)> chooseColour;
};
