#include "buttonlayout.h"

namespace {

void show(ButtonLayout &layout, int from, int to)
{
    for (int n = from; n <= to; ++n) {
        layout.button[std::size_t(n)] = true;
        layout.catcher[std::size_t(n)] = true;
        layout.miniItem[std::size_t(n)] = true;
    }
}

struct Version
{
    int buttons;
    int widthTwips;
    int heightTwips;
    int versionLeftTwips; // -1: the label stays where it is
    int toolbar;          // -1: unchanged, 0 hidden, 1 shown
    bool allMenus;
};

// The 8-button layout comes first: it is also the layout of any other number.
const Version Versions[] = {
    {8, 4865, 4500, 2160, 0, true},   {12, 4965, 5645, 2160, 0, true}, {18, 7125, 5645, 4200, -1, true},
    {24, 9275, 5650, 6350, -1, true}, {4, 2715, 4500, -1, 1, false},
};

} // namespace

ButtonLayout ButtonLayout::forVersion(int buttons)
{
    const Version *version = &Versions[0];
    for (const Version &v : Versions) {
        if (v.buttons == buttons)
            version = &v;
    }
    ButtonLayout layout;
    layout.count = version->buttons;
    layout.sizeTwips = QSize(version->widthTwips, version->heightTwips);
    if (version->versionLeftTwips >= 0)
        layout.versionLeftTwips = version->versionLeftTwips;
    if (version->toolbar >= 0)
        layout.toolbarVisible = version->toolbar == 1;
    layout.allMenusVisible = version->allMenus;
    if (layout.count != 8) {
        show(layout, 1, layout.count);
        return layout;
    }
    // Buttons 1-4 and 7-10 make up the 8-button layout; the mini panel keeps its items 5 and 6.
    show(layout, 1, 10);
    for (int n : {5, 6}) {
        layout.button[std::size_t(n)] = false;
        layout.catcher[std::size_t(n)] = false;
    }
    return layout;
}

ButtonLayout ButtonLayout::allShown(int keepCount)
{
    ButtonLayout layout;
    layout.count = keepCount;
    show(layout, 1, Slots);
    return layout;
}
