#pragma once

#include <QPixmap>
#include <QStringList>

// The client's own pictures, drawn rather than loaded: the splash picture, the logo and the
// credits that scroll in the About window.
namespace DrawnPictures {

// A lit building at night above the bus line that links its devices.
QPixmap splash(const QSize &size);
// A lamp with its rays.
QPixmap logo(int side);
// The credits as one tall picture of the given width, one text per line.
QPixmap credits(int width, const QStringList &lines);

} // namespace DrawnPictures
