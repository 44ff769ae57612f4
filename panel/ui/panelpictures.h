#pragma once

#include <QIcon>
#include <QPixmap>

// The panel's pictures, drawn in code: the light bulb of the tray and window, and the warning
// sign of the shutdown window.
namespace PanelPictures {

QIcon lightBulb();
QPixmap lightBulbPixmap(int size);

} // namespace PanelPictures
