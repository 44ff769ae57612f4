#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Checks of where windows open again, on a desktop whose window manager frames them:
// run-isolated --desktop starts a virtual display with openbox and names it in VANTOREL_DESKTOP.
namespace DesktopPlace {

inline bool available()
{
    return !qEnvironmentVariableIsEmpty("VANTOREL_DESKTOP");
}

inline const char *const Missing = "needs a display with a window manager (Xvfb and openbox)";

// How long a window may take to be shown and framed on a busy machine.
constexpr int WaitMs = 20000;

// Framed by the window manager: from now on the window stays where it is shown. (Asked of the
// native window: the widget keeps the frame it first saw until it is moved.)
inline bool framed(const QWidget *window)
{
    return window && window->isVisible() && window->windowHandle() &&
           !window->windowHandle()->frameMargins().isNull();
}

// One start of a window that keeps its place. At the first start the user drags it by its frame
// to drag; at every later one it must be where the start before left it (*last), frame and
// inside alike.
inline void check(QWidget *window, int start, const QPoint &drag, QRect *last)
{
    if (start == 0) {
        window->move(drag);
        QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry().topLeft(), drag, WaitMs);
    } else {
        QVERIFY2(window->geometry().topLeft() == last->topLeft(),
                 qPrintable(QStringLiteral("start %1 of %2: at %3,%4, closed at %5,%6")
                                .arg(start + 1)
                                .arg(window->objectName())
                                .arg(window->geometry().x())
                                .arg(window->geometry().y())
                                .arg(last->x())
                                .arg(last->y())));
    }
    *last = window->geometry();
}

} // namespace DesktopPlace
