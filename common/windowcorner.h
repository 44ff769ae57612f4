#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

// Where a window is kept between runs: the top-left corner of its client area, the window without
// the frame a window manager puts round it, in the window's normal state (neither minimised nor
// maximised). Stored and placed the same way, a window opens exactly where it was closed. The
// frame's corner would not do: a window placed once it exists but before the window manager has
// framed it is placed by its client area, so a stored frame corner moves it up by its title bar
// at every start.
namespace WindowCorner {

inline QRect normalGeometry(const QWidget *window)
{
    const QRect normal = window->normalGeometry();
    return normal.isValid() ? normal : window->geometry();
}

inline QPoint of(const QWidget *window)
{
    return normalGeometry(window).topLeft();
}

// Places the window's client area at corner, keeping its size.
inline void place(QWidget *window, const QPoint &corner)
{
    window->setGeometry(QRect(corner, window->size()));
}

} // namespace WindowCorner
