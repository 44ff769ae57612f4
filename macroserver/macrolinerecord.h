#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of a macro as the line engine runs it. An empty text (or 0) means the line has no such
// action. RS232String holds the raw bytes of the bus packet the macro editor stored (0-255).
struct MacroLineRecord
{
    QByteArray RS232String;
    qint32 DelayMs = 0; // wait after the line's actions
    QString WAVFile;
    QString SubMacro;
    QString CancelMacro;
    QString EmailName;
    QString RollCall;
    QString EnableMacro;
    QString DisableMacro;
    qint32 TreeView_ID = 0;

    bool operator==(const MacroLineRecord &other) const = default;
};

using MacroLines = QList<MacroLineRecord>;

// A macro holds at most this many lines.
inline constexpr int MaxMacroLines = 4096;
