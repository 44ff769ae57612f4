/*
 * Restores the main window's stored place and state the first time it is shown, and hides the
 * window's picture while it is maximised. The constructor installs itself as an event filter on
 * the window. eventFilter calls restore on each Show, which acts only once thanks to
 * WindowRestored, and calls Form_Resize on every resize or state change. The values are read from
 * the per-user QSettings store, group Client, the same store the settings writer uses.
 */
#include "windowplacement.h"

#include "windowcorner.h"

#include <QEvent>
#include <QLabel>
#include <QSettings>
#include <QWidget>

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), m_window(window)
{
    // The picture keeps its room: the button layouts grow the window to it.
    window->installEventFilter(this);
}

void WindowPlacement::restore()
{
    if (WindowRestored)
        return;
    // The flag is set before anything is read, so a later Show returns at once.
    WindowRestored = true;
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    bool ok = false;
    // The normal place first, also for a window that opens minimised or maximised: it goes back
    // there when the user restores it.
    QPoint corner = WindowCorner::of(m_window);
    bool stored = false;
    // The value is read as text; toInt fails on an absent or non-numeric value, and that edge then
    // stays unchanged.
    const int top = store.value(QStringLiteral("VantorelTop")).toString().toInt(&ok);
    if (ok) {
        // Twips become pixels at 15 twips per pixel, so 1500 gives 100.
        corner.setY(top / 15);
        stored = true;
    }
    const int left = store.value(QStringLiteral("VantorelLeft")).toString().toInt(&ok);
    if (ok) {
        corner.setX(left / 15);
        stored = true;
    }
    // place runs only when at least one edge was read.
    if (stored)
        WindowCorner::place(m_window, corner);
    const int state = store.value(QStringLiteral("VantorelWindowState")).toString().toInt(&ok);
    if (ok) {
        // Any other number leaves the window state as it is.
        if (state == 1)
            m_window->setWindowState(Qt::WindowMinimized);
        else if (state == 2)
            m_window->setWindowState(Qt::WindowMaximized);
        else if (state == 0)
            m_window->setWindowState(Qt::WindowNoState);
    }
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            restore();
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            Form_Resize();
            break;
        default:
            break;
        }
    }
    // Every event is passed on; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::Form_Resize()
{
    // findChild searches all descendants. A window with no QLabel named Image1 is left alone.
    if (auto *picture = m_window->findChild<QLabel *>(QStringLiteral("Image1")))
        picture->setVisible(!m_window->isMaximized());
}
