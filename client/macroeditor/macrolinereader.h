#pragma once

#include "workingline.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Reads a macro's stored lines for the editor, in line order (ascending MacroDetails_ID), and
// turns each row into the text the line view shows and the tagged command the save reads back.
// A row that holds one action shows it with the names of its area, preset, channel, code or
// e-mail. A row that holds several actions, or refers to a row that is gone, is shown as it is
// and kept by reference, so that opening and saving the macro never changes it.
class MacroLineReader
{
public:
    // The full path of a plan view in the editor's picker; nothing when the picker lacks it.
    using PlanViewPath = std::function<std::optional<QString>(qint64 treeViewId)>;

    struct Lines
    {
        QList<WorkingLine> lines;
        std::optional<double> lastDelay;    // the last delay line's seconds, for the delay boxes
        std::optional<qint64> lastPlanView; // the last plan-view line's view
    };

    static bool read(const QSqlDatabase &db, qint64 macroId, const PlanViewPath &planViewPath, Lines *out,
                     QString *error);

    // "Delay for 1 hours 30 mins 30.5 secs " (parts of 0 left out).
    static QString delayText(double seconds);
    // The delay as hours, minutes and seconds.
    struct DelaySplit
    {
        int hours = 0;
        int minutes = 0;
        double seconds = 0;
    };
    static DelaySplit splitDelay(double seconds);
};
