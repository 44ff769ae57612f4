#pragma once

#include <QString>

// One line of the macro open in the editor: what the line view shows, the tagged command the
// save turns into rows, and the comment stored with it. The editor keeps one list of these, so
// the three can never get out of step.
struct WorkingLine
{
    QString display;
    QString command;
    QString comment;
    qint64 macroDetailsId = 0; // the stored row it was loaded from; 0 for a line not stored yet
};
