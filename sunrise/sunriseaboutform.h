#pragma once

#include <QWidget>

// The library's About window: a fixed-size dialog with the icon and three credit lines.
class SunriseAboutForm : public QWidget
{
    Q_OBJECT

public:
    // Shows the one About window (creating it on first use) and brings it to the front.
    // Does nothing in a program without a QApplication, such as the headless engine tests.
    static void showAbout();

    // The 32 x 32 icon of the library: a sun on the horizon.
    static QPixmap icon();

private:
    SunriseAboutForm();
};
