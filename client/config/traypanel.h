#pragma once

#include "buttonlayout.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <array>

class QAction;
class QMainWindow;
class QMenu;

// The tray icon of the client and its pop-up panel MiniPanel: a separator, the 24 mini buttons
// (captions and clicks belong to the main buttons), a separator and "Hide Vantorel"/"Show
// Vantorel". A double click on the icon opens the panel at the mouse 50 ms later.
class TrayPanel : public QObject
{
    Q_OBJECT
public:
    static const QString HideCaption;
    static const QString ShowCaption;

    TrayPanel(QMainWindow *window, const QIcon &icon);
    ~TrayPanel() override;

    QMenu *miniPanel() const { return MiniPanel; }
    // Slot n, 1 to 24.
    QAction *Minibutton(int n) const;
    QAction *hideShow() const { return HideShow; }
    QSystemTrayIcon *icon() const { return cSysTray1; }

    // Start-up: the mini buttons 2 to 24 join the first (once).
    void loadMinibuttons();

    // Shows the mini buttons of the slots the layout uses and hides the others.
    void applyLayout(const ButtonLayout &layout);
    // The icon leaves the notification area (shutdown).
    void removeIcon();

public slots:
    void HideShow_Click();
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void getpopupmenutimer_Timer();

private:
    QMainWindow *m_window;
    QMenu *MiniPanel;
    std::array<QAction *, ButtonLayout::Slots + 1> m_minibuttons{};
    QAction *HideShow;
    QSystemTrayIcon *cSysTray1;
    QTimer getpopupmenutimer;
};
