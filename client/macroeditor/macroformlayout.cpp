/*
 * Computes where each control of the macro editor sits, in twips, for a requested window size;
 * apply raises the size to the minimum and then places the controls. The bottom-anchored block is
 * positioned from the height, while the macro tree and the comment box grow with it. The five
 * width-dependent members are kept between calls, so each result also depends on the widest
 * earlier call above the threshold. px converts the twip rectangles for the widgets.
 */
#include "macroformlayout.h"

#include <algorithm>

QRect MacroFormLayout::px(const QRect &twips)
{
    // Each of left, top, width and height is divided separately with truncation, so 7 twips
    // becomes 0 pixels and the right edge can differ from px(right).
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

MacroFormLayout::Geometry MacroFormLayout::apply(int width, int height)
{
    const int h = std::max(height, MinimumHeight);
    const int w = std::max(width, MinimumWidth);
    // At or below this width the five members keep whatever an earlier wider call stored. At
    // exactly 12750 every formula gives the initial value: for example, 12750 - 570 = 12180. At w
    // = 13750 the tabs are 13180 wide and OK sits at 11560.
    if (w > 12735) {
        m_tabWidth = w - 570;
        m_detailsWidth = w - 8295;
        m_viewRunningLeft = w - 6030;
        m_runLeft = w - 4110;
        m_okLeft = w - 2190;
    }
    Geometry g;
    g.width = w;
    g.height = h;
    const int buttonsTop = h - 1785;
    g.viewRunningButton = QRect(m_viewRunningLeft, buttonsTop, 1815, 375);
    g.runButton = QRect(m_runLeft, buttonsTop, 1815, 375);
    g.okButton = QRect(m_okLeft, buttonsTop, 1815, 375);
    g.selectionTab = QRect(240, h - 6705, m_tabWidth, 4695);
    g.delayFrame = QRect(480, h - 3585, 5415, 975);
    const int treeWidth = w - 7095;
    // This grows one twip per twip of height. At 9105 it gives 2055, and at the minimum of 7500 it
    // gives 450. heightForTreeBottom inverts this, with the bottom at 240 + treeHeight.
    const int treeHeight = h - DesignHeight + TreeDesignHeight;
    g.macroTree = QRect(240, TreeTop, treeWidth, treeHeight);
    g.commentBox = QRect(w - 6750, 480, 6135, h - DesignHeight + 1815);
    g.commentsLabel = QRect(g.commentBox.left(), 240, 2655, 255);
    g.expandButton = QRect(treeWidth - 2055, 360, 975, 255);
    g.closeAllButton = QRect(treeWidth - 1095, 360, 975, 255);
    g.detailsTree = QRect(6000, h - 6345, m_detailsWidth, 3630);
    g.detailsHeading = QRect(6000, h - 6585, 3615, 210);
    // This sits 20 twips right of the details tree, so it follows m_detailsWidth when the window
    // widens.
    const int commentsLeft = g.detailsTree.left() + g.detailsTree.width() + 20;
    g.commentsCheck = QRect(commentsLeft, h - 6575, 1695, 230);
    g.commentsTree = QRect(commentsLeft, g.detailsTree.top(), 1695, g.detailsTree.height());
    return g;
}
