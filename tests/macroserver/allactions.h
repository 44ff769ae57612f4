#pragma once

#include <QString>
#include <QStringList>

// The sample macro line that holds all nine actions, shared by the engine, loader and taskloom
// tests, and the events (in the recorders' text form) that it raises as line 1.
namespace AllActions {

inline const QString SubMacro = QStringLiteral("Hall");
inline const QString WavFile = QStringLiteral("/media/chime.wav");
inline const QString RollCall = QStringLiteral("Floor 2");
inline const QString CancelMacro = QStringLiteral("All Macros");
inline const QString Email = QStringLiteral("Alarm");
inline const QString DisableMacro = QStringLiteral("Night");
inline const QString EnableMacro = QStringLiteral("Day");
inline constexpr qint32 TreeView_ID = 42;

// Each action's text, then its event, in the engine's fixed order; packetEvent is the recorded
// RS232command of the line's packet.
inline QStringList events(const QString &packetEvent)
{
    return {"1 starts macro Hall",
            "SubMacro Hall",
            "1 executes Corvessa String",
            packetEvent,
            "1 starts media /media/chime.wav",
            "WavFile /media/chime.wav",
            "1 starts Rollcall Floor 2",
            "RollCall Floor 2",
            "1 cancels macro All Macros",
            "CancelMacro All Macros",
            "1 raised email ",
            "Email Alarm",
            "1 disables macro Night",
            "EnableMacro Night false",
            "1 enables macro Day",
            "EnableMacro Day true",
            "1 Planview Navigates! 42",
            "PlanViewNav 42"};
}

} // namespace AllActions
