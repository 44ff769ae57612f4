#pragma once

#include <QString>

class QWidget;

// Where the plan-view windows were closed: top, left, width and height in twips in the per-user
// store, section "Client", under a name prefix ("Planview", "Planviewtreetoolbox"). The place is
// the client area's in the normal state (see WindowCorner), stored and applied alike.
namespace PlanWindowPlace {
// Applies the stored values (a missing or non-numeric one leaves its property alone), then keeps
// the window on the screen: a top or left below 0 becomes 100 twips, a width or height below
// 1000 twips becomes the fallback.
void restore(QWidget *window, const QString &prefix, int fallbackWidthTwips, int fallbackHeightTwips);
void save(const QWidget *window, const QString &prefix);
} // namespace PlanWindowPlace
