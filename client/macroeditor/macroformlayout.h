#pragma once

#include <QRect>

// Where the macro editor's controls stand for a window size, in twips: the lower block (entry
// tabs, line view, comment column, buttons) keeps its size at the bottom, the macro tree and the
// comment box take every change of height. Widening past the design width widens the tabs and
// the line view and moves the buttons right; narrowing keeps them where the last wider layout
// put them.
class MacroFormLayout
{
public:
    static constexpr int DesignWidth = 12750;
    static constexpr int DesignHeight = 9105;
    static constexpr int MinimumWidth = 9990;
    static constexpr int MinimumHeight = 7500;

    struct Geometry
    {
        int width = 0; // the size laid out, after the minimum sizes
        int height = 0;
        QRect macroTree, expandButton, closeAllButton, commentsLabel, commentBox, selectionTab,
            detailsHeading, commentsCheck, detailsTree, commentsTree, delayFrame, viewRunningButton,
            runButton, okButton;
    };

    // The layout for an outer size of width x height twips.
    Geometry apply(int width, int height);

    // The layout height at which the macro tree's box reaches down to bottom (all in twips).
    static int heightForTreeBottom(int bottom) { return bottom - TreeTop - TreeDesignHeight + DesignHeight; }

    // Twips to pixels (15 twips a pixel) and back.
    static int px(int twips) { return twips / 15; }
    static QRect px(const QRect &twips);

private:
    static constexpr int TreeTop = 240;
    static constexpr int TreeDesignHeight = 2055;
    // What only a width above the design width changes; the design values at first.
    int m_tabWidth = 12180;
    int m_detailsWidth = 4455;
    int m_viewRunningLeft = 6720;
    int m_runLeft = 8640;
    int m_okLeft = 10560;
};
