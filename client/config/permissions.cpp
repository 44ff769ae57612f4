/*
 * Holds the fixed tables that tie each user-rights switch to what it opens: menu items with their
 * optional toolbar keys, and macro-editor tab indices. Both tables are built once on first use and
 * returned by reference; editorTabEnabled() looks a tab up in the second and reads its switch from
 * the settings.
 */
#include "permissions.h"

namespace Permissions {

using Switch = ClientSettings::Switch;

const QList<MenuRight> &menuRights()
{
    // A function-local static is built on the first call only (thread-safe in C++11) and lives to
    // program end, so the returned reference stays valid.
    static const QList<MenuRight> rights = {
        {Switch::AreaNames, QStringLiteral("AreaName"), {}},
        {Switch::LightLevels, QStringLiteral("LightLevel"), QStringLiteral("LightLevels")},
        {Switch::Events, QStringLiteral("Events"), {}},
        {Switch::Scheduler, QStringLiteral("Scheduler"), QStringLiteral("Scheduler")},
        {Switch::Email, QStringLiteral("email"), {}},
        {Switch::CustomCode, QStringLiteral("Captures"), {}},
        {Switch::DdeAbility, QStringLiteral("DDE2"), {}},
        {Switch::Prismel, QStringLiteral("Prismel"), {}},
        {Switch::RollCall, QStringLiteral("RollCall"), {}},
        {Switch::Macros, QStringLiteral("Macros"), QStringLiteral("Macros")},
        {Switch::DirectControl, QStringLiteral("DirectControl"), QStringLiteral("DirectControl")},
        {Switch::Plan, QStringLiteral("Plan"), QStringLiteral("PlanView")},
        {Switch::Monitor, QStringLiteral("Monitor"), QStringLiteral("Monitor")},
        {Switch::SensorLog, QStringLiteral("Sensor"), {}},
        {Switch::MacrosRunning, QStringLiteral("MacrosRunning"), {}},
    };
    return rights;
}

const QList<EditorTab> &editorTabs()
{
    // Listed by switch, not by tab index; e.g. Media is tab 9 and Corvessa Channels tab 1.
    static const QList<EditorTab> tabs = {
        {Switch::MacroCorvessa, 0, QStringLiteral("Corvessa")},
        {Switch::MacroWavFiles, 9, QStringLiteral("Media")},
        {Switch::MacroCustomCodes, 2, QStringLiteral("Custom Codes")},
        {Switch::MacroEmail, 3, QStringLiteral("e-mail")},
        {Switch::MacroRunMacros, 4, QStringLiteral("Run Macro")},
        {Switch::MacroCancelMacros, 5, QStringLiteral("Cancel Macro")},
        {Switch::MacroPrismel, 7, QStringLiteral("Prismel")},
        {Switch::MacroRollCall, 6, QStringLiteral("Roll Call")},
        {Switch::MacroCorvessaChannels, 1, QStringLiteral("Corvessa Channels")},
    };
    return tabs;
}

std::optional<bool> editorTabEnabled(const ClientSettings &settings, int tab)
{
    // Linear search for the first entry with that index; e.g. tab 9 returns the MacroWavFiles
    // switch, tab 8 returns nullopt.
    for (const EditorTab &t : editorTabs()) {
        if (t.tab == tab)
            return settings.isOn(t.sw);
    }
    return std::nullopt;
}

} // namespace Permissions
