#pragma once

#include "clientsettings.h"

#include <QList>
#include <QString>
#include <optional>

// Which parts of the client the user-rights switches of the settings open: the main window's menu
// items and toolbar keys, and the tabs of the macro editor. The button layout is ButtonLayout's.
namespace Permissions {

struct MenuRight
{
    ClientSettings::Switch sw;
    QString menuItem;   // object name of the main window's menu item
    QString toolbarKey; // key of its toolbar button, empty when it has none
};
// The fifteen menu rights, in the order they are applied.
const QList<MenuRight> &menuRights();

struct EditorTab
{
    ClientSettings::Switch sw;
    int tab;
    QString caption;
};
// The nine macro-editor tabs governed by a switch, in the order they are applied. Tabs 8
// ("Enable/Disable Macros") and 10 ("PlanView Nav") are governed by none.
const QList<EditorTab> &editorTabs();

// Whether a tab of the macro editor is enabled; unset for a tab no switch governs.
std::optional<bool> editorTabEnabled(const ClientSettings &settings, int tab);

} // namespace Permissions
