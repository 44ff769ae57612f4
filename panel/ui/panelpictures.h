#pragma once

#include <QIcon>
#include <QPixmap>

class QWidget;

// The panel's looks, drawn in code: the light bulb of the tray and window, and the dark blue of
// its windows.
namespace PanelPictures {

// White text on the panel's dark blue.
void paintDarkBlue(QWidget *window);

QIcon lightBulb();
QPixmap lightBulbPixmap(int size);

} // namespace PanelPictures
