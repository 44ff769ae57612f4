#pragma once

#include "buttonlayout.h"
#include "clientsettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QIcon;
class QMainWindow;
class QMenu;
class QToolBar;
class TrayPanel;
class WindowPlacement;

// The main window's menu bar, its toolbar of six keyed picture buttons and its tray panel, and
// the part of the permissions that acts on them: which items and keys are enabled, which menus
// and buttons show, the window's size for the button layout, ButtonCount and ButtonEditAllowed.
//
// Menu items keep their fixed object names ("Config", "AreaName", "MacrosRunning", ...), toolbar
// keys are found by their key ("Monitor"). An item whose window is not part of the client yet is
// present and disabled; the part that brings the window connects it with connectItem() (or
// enables the action itself), after which the permissions govern it like any other.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    MainMenus(QMainWindow *window, const QIcon &trayIcon);
    ~MainMenus() override;

    QAction *action(const QString &objectName) const;
    QAction *toolbarKey(const QString &key) const;
    QMenu *menu(const QString &objectName) const;
    QToolBar *toolbar() const { return Toolbar1; }
    TrayPanel *tray() const { return m_tray; }
    WindowPlacement *placement() const { return m_placement; }

    // Start-up: the toolbar gets its six keyed buttons (once).
    void buildToolbar();

    // The item (and the toolbar key of the same key, when given) opens a window from now on.
    void connectItem(const QString &objectName, const std::function<void()> &open);
    void connectToolbarKey(const QString &key, const std::function<void()> &open);
    // Whether an item or key is still waiting for its window.
    bool isWaitingForWindow(const QAction *action) const;

    // The permissions as far as the main window goes (menu rights, button layout, button editing).
    // The layout applies only while the window is in its normal state.
    void applyPermissions(const ClientSettings &settings);

    int ButtonCount() const { return m_buttonCount; }
    bool ButtonEditAllowed() const { return m_buttonEditAllowed; }
    const ButtonLayout &buttonLayout() const { return m_layout; }

signals:
    // After every application of the permissions: the macro buttons follow the layout.
    void buttonLayoutApplied(const ButtonLayout &layout);
    // "DDE Ability": true when the DDE server window is to be loaded, false to unload it.
    void ddeServerWanted(bool loaded);

private:
    QMenu *addMenu(const QString &name, const QString &caption);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);
    void waitForWindow(QAction *action);
    void setEnabledByRights(QAction *action, bool permitted);

    QMainWindow *m_window;
    QToolBar *Toolbar1;
    TrayPanel *m_tray;
    WindowPlacement *m_placement;
    QHash<QString, QAction *> m_toolbarKeys;
    QHash<QString, std::function<void()>> m_pendingKeys; // connected before the toolbar was built
    int m_buttonCount = 0;
    bool m_buttonEditAllowed = false;
    bool m_applying = false;
    ButtonLayout m_layout;
};
