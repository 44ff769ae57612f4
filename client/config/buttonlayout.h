#pragma once

#include <QSize>
#include <array>
#include <optional>

// One layout of the main window's macro buttons: how many are in use, the window's outer size,
// and which of the 24 slots show their button, their right-click catcher and their mini-panel
// item. Slots are numbered 1 to 24.
struct ButtonLayout
{
    static constexpr int Slots = 24;

    int count = 8;   // ButtonCount
    QSize sizeTwips; // outer size of the main window, empty = keep the size
    std::optional<int> versionLeftTwips;
    std::optional<bool> toolbarVisible;   // unset = the toolbar keeps its visibility
    bool allMenusVisible = true;          // false: only the File menu
    std::array<bool, Slots + 1> button{}; // index 0 unused
    std::array<bool, Slots + 1> catcher{};
    std::array<bool, Slots + 1> miniItem{};

    // The layout of the 4-, 8-, 12-, 18- or 24-button version; any other number gives the
    // 8-button layout.
    static ButtonLayout forVersion(int buttons);
    // Every slot shown, nothing else changed: the state while the window is minimised or
    // maximised.
    static ButtonLayout allShown(int keepCount);
};
