#pragma once

#include <QObject>

class QWidget;

// The main window's place between runs and its resize rule. At the first show the window takes
// the state, top and left edge stored by the close guard (per-user store, section "Client":
// VantorelWindowState 0 normal, 1 minimised, 2 maximised; VantorelTop and VantorelLeft in twips,
// the corner of the client area in the normal state, see WindowCorner). A value that is absent or
// not a number leaves its property alone; a window that opens minimised or maximised goes back to
// the stored place when restored. Whenever the window is maximised its picture Image1 hides.
class WindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit WindowPlacement(QWidget *window);

    // Applies the stored place once (later calls do nothing).
    void restore();
    bool isRestored() const { return WindowRestored; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Resize();

    QWidget *m_window;
    bool WindowRestored = false;
};
