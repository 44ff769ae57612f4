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

} // namespace

ButtonLayout ButtonLayout::forVersion(int buttons)
{
    ButtonLayout layout;
    switch (buttons) {
    case 12:
        layout.count = 12;
        layout.sizeTwips = QSize(4965, 5645);
        layout.versionLeftTwips = 2160;
        layout.toolbarVisible = false;
        show(layout, 1, 12);
        break;
    case 18:
        layout.count = 18;
        layout.sizeTwips = QSize(7125, 5645);
        layout.versionLeftTwips = 4200;
        show(layout, 1, 18);
        break;
    case 24:
        layout.count = 24;
        layout.sizeTwips = QSize(9275, 5650);
        layout.versionLeftTwips = 6350;
        show(layout, 1, 24);
        break;
    case 4:
        layout.count = 4;
        layout.sizeTwips = QSize(2715, 4500);
        layout.toolbarVisible = true;
        layout.allMenusVisible = false;
        show(layout, 1, 4);
        break;
    default:
        // Buttons 1-4 and 7-10 make up the 8-button layout; the mini-panel keeps its items 5 and 6.
        layout.count = 8;
        layout.sizeTwips = QSize(4865, 4500);
        layout.versionLeftTwips = 2160;
        layout.toolbarVisible = false;
        show(layout, 1, 10);
        for (int n : {5, 6}) {
            layout.button[std::size_t(n)] = false;
            layout.catcher[std::size_t(n)] = false;
        }
        break;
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
