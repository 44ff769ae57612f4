#pragma once

#include "workingline.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Writes the macro open in the editor back to the configuration database: all its stored lines
// are replaced by the working copy, line by line in line order, so that MacroDetails_ID rises
// with the line number (the order the macro server runs them in). Every bus line is stored with
// its 8-byte packet. The whole save is one transaction: a line that cannot be stored rolls it
// back and the macro keeps what it had.
class MacroSaver
{
public:
    // The most lines the macro server can hold of one macro.
    static constexpr int MaxLines = 4096;

    struct Result
    {
        bool ok = true;
        int line = 0;    // 1-based line that failed; 0 when the failure is not one line's
        QString message; // what to tell the operator
    };

    static Result SaveMacro(const QSqlDatabase &db, const QString &macroName,
                            const QList<WorkingLine> &lines);

    // A packet as it is stored in a text column: one character per byte.
    static QString packetColumn(const QByteArray &packet);
};
