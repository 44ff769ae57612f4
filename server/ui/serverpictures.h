#pragma once

#include <QIcon>
#include <QPixmap>

// The server's pictures, drawn in code: the tray and window icon, the bus picture of the console
// and the About window's strip.
namespace ServerPictures {

QIcon icon();
QPixmap busArrows();
// A strip of the given size in pixels.
QPixmap strip(int width, int height);

} // namespace ServerPictures
