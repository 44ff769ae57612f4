/*
 * Builds the main window's menu bar from the MenuTree table, adds a six-key picture toolbar and a
 * tray panel, and applies the permissions to them. Each menu item and toolbar key starts disabled
 * and marked as waiting for its window. connectItem() or connectToolbarKey() clears that mark and
 * enables it, and from then on applyPermissions() enables it only while its switch is on. Keys
 * connected before buildToolbar() are parked and wired once the toolbar exists. applyPermissions()
 * also sets which menus and the toolbar show and the window's size from the button layout (normal
 * window state only), then passes the layout to the tray and emits it.
 */
#include "mainmenus.h"

#include "permissions.h"
#include "toolbarpictures.h"
#include "traypanel.h"
#include "windowplacement.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Dynamic property on a QAction; true while no window has been connected to it, read by
// isWaitingForWindow().
const char *const WaitingProperty = "vantorelWaitingForWindow";

// Order of the buttons on the toolbar; each string is both the lookup key for toolbarKey() and the
// picture name.
const QStringList ToolbarKeys = {QStringLiteral("DirectControl"), QStringLiteral("LightLevels"),
                                 QStringLiteral("PlanView"),      QStringLiteral("Macros"),
                                 QStringLiteral("Monitor"),       QStringLiteral("Scheduler")};

} // namespace

namespace {

// Bit flags combined with | in MenuTree, e.g. Hidden | Checkable = 3; Shown is the absence of all
// bits.
enum ItemFlag
{
    Shown = 0,
    Hidden = 1,
    Checkable = 2,
    Checked = 4,
    Separator = 8
};

// One row of MenuTree: a row with an empty name opens the top menu named by menu, later rows go
// into that menu.
struct Item
{
    const char *menu; // a top menu when name is empty
    const char *name;
    const char *caption;
    int flags;
};

// The menu bar in order. The check marks of "Comms" tell the bus link's mode; that menu never shows.
const Item MenuTree[] = {
    {"File", "", "File", Shown},
    {"File", "Config", "Config", Shown},
    {"File", "separator2", "", Separator},
    {"File", "Exit", "Exit", Shown},
    {"Edit", "", "Edit", Shown},
    {"Edit", "AreaName", "Area Names", Shown},
    {"Edit", "LightLevel", "Light Level Settings", Shown},
    {"Edit", "Events", "Events", Shown},
    {"Edit", "Scheduler", "Scheduler", Shown},
    {"Edit", "ScheduleGroups", "Schedule Groups", Shown},
    {"Edit", "email", "E-mails", Shown},
    {"Edit", "Captures", "Custom Codes", Shown},
    {"Edit", "InfraRed", "Infra Red Codes", Hidden},
    {"Edit", "DMX", "DMX commands", Hidden},
    {"Edit", "DDE2", "DDE Ability", Hidden | Checkable},
    {"Edit", "DDE", "DDE ability", Hidden},
    {"Edit", "Prismel", "Prismel Fibre Optics", Shown},
    {"Edit", "RollCall", "RollCall", Shown},
    {"Edit", "line1", "", Separator},
    {"Edit", "Macros", "Macros", Shown},
    {"Edit", "line", "", Separator},
    {"View", "", "View", Shown},
    {"View", "DirectControl", "Direct Control", Shown},
    {"View", "Plan", "Plan", Shown},
    {"View", "Monitor", "Monitor", Shown},
    {"View", "Sensor", "Sensor Log", Shown},
    {"View", "MacrosRunning", "Macros Running", Shown},
    {"Comms", "", "Comms", Hidden},
    {"Comms", "Comport", "Com Port", Checkable},
    {"Comms", "tcp", "TCP/IP", Checkable | Checked},
    {"Reports", "", "Reports", Shown},
    {"Reports", "EneryUsage", "Energy Usage", Shown},
    {"Help", "", "Help", Shown},
    {"Help", "About", "About", Shown},
    {"Help", "Contents", "Contents", Shown},
    {"Help", "line4", "", Separator},
};

} // namespace

// The QObject parent is the window, so this object is deleted with it; the toolbar is given the
// window as its parent as well.
MainMenus::MainMenus(QMainWindow *window, const QIcon &trayIcon)
    : QObject(window), m_window(window), Toolbar1(new QToolBar(QStringLiteral("Toolbar1"), window)),
      m_tray(new TrayPanel(window, trayIcon)), m_placement(new WindowPlacement(window))
{
    // Rows rely on their top-menu row coming first; current is the menu the following rows are
    // added to.
    QMenu *current = nullptr;
    for (const Item &item : MenuTree) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromLatin1(item.caption);
        if (name.isEmpty()) {
            current = addMenu(QString::fromLatin1(item.menu), caption);
            // A hidden top menu is also disabled, so its items cannot be reached by shortcut
            // either; "Comms" is the only such menu.
            current->menuAction()->setVisible(!(item.flags & Hidden));
            current->setEnabled(!(item.flags & Hidden));
            continue;
        }
        // Separators keep their row name as object name, so they can be found like items.
        if (item.flags & Separator) {
            current->addSeparator()->setObjectName(name);
            continue;
        }
        // addItem() has already disabled the action and marked it waiting; the flags only set
        // visibility and check state.
        QAction *action = addItem(current, name, caption);
        action->setVisible(!(item.flags & Hidden));
        action->setCheckable(item.flags & Checkable);
        action->setChecked(item.flags & Checked);
    }

    // "DDE Ability" toggles its check mark and with it the DDE server window.
    connect(action(QStringLiteral("DDE2")), &QAction::triggered, this,
            [this](bool checked) { emit ddeServerWanted(checked); });

    // The object name lets the window's saved state find the toolbar; fixed 24×24 icons and no
    // moving keep the width used by applyPermissions().
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(24, 24));
    m_window->addToolBar(Toolbar1);
}

MainMenus::~MainMenus() = default;

QMenu *MainMenus::addMenu(const QString &name, const QString &caption)
{
    QMenu *menu = m_window->menuBar()->addMenu(caption);
    menu->setObjectName(name);
    // The menu's own action gets the suffix "Menu" (e.g. "FileMenu") so action() lookups by a bare
    // name do not return a top menu's action.
    menu->menuAction()->setObjectName(name + QStringLiteral("Menu"));
    return menu;
}

// Each item starts waiting for its window, so it stays disabled whatever the permissions say until
// connectItem() reaches it.
QAction *MainMenus::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    waitForWindow(item);
    return item;
}

void MainMenus::buildToolbar()
{
    // A filled key table means the toolbar was already built; a second call adds nothing.
    if (!m_toolbarKeys.isEmpty())
        return;
    for (const QString &key : ToolbarKeys) {
        QAction *button = Toolbar1->addAction(ToolbarPictures::picture(key), key);
        // The "Toolbar1_" prefix keeps a key apart from the menu item of the same name, so
        // action("Macros") still returns the menu item.
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        button->setToolTip(key);
        waitForWindow(button);
        m_toolbarKeys.insert(key, button);
    }
    // Connections asked for before the toolbar existed are made now, which also enables those
    // keys; later calls to connectToolbarKey() connect directly.
    for (auto it = m_pendingKeys.cbegin(); it != m_pendingKeys.cend(); ++it)
        connectToolbarKey(it.key(), it.value());
    m_pendingKeys.clear();
}

// Marks the action as waiting and disables it; the mark is cleared either by
// connectItem()/connectToolbarKey() or by enabling the action from elsewhere.
void MainMenus::waitForWindow(QAction *action)
{
    action->setProperty(WaitingProperty, true);
    action->setEnabled(false);
    // Enabling the action from outside the permissions counts as its window having come.
    connect(action, &QAction::enabledChanged, this, [this, action](bool enabled) {
        // m_applying is set while applyPermissions() runs, so an enable caused by the permissions
        // never counts as the window arriving.
        if (enabled && !m_applying)
            action->setProperty(WaitingProperty, false);
    });
}

bool MainMenus::isWaitingForWindow(const QAction *action) const
{
    // A null action counts as not waiting.
    return action && action->property(WaitingProperty).toBool();
}

QAction *MainMenus::action(const QString &objectName) const
{
    // Searches the whole object tree of the window and returns the first QAction with that object
    // name, or null when none has it.
    return m_window->findChild<QAction *>(objectName);
}

QAction *MainMenus::toolbarKey(const QString &key) const
{
    return m_toolbarKeys.value(key);
}

QMenu *MainMenus::menu(const QString &objectName) const
{
    return m_window->findChild<QMenu *>(objectName);
}

// Unknown names are ignored. The item becomes enabled here regardless of the rights; the next
// applyPermissions() switches it off again when its switch is off.
void MainMenus::connectItem(const QString &objectName, const std::function<void()> &open)
{
    QAction *item = action(objectName);
    if (!item)
        return;
    item->setProperty(WaitingProperty, false);
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [open] { open(); });
}

void MainMenus::connectToolbarKey(const QString &key, const std::function<void()> &open)
{
    QAction *button = toolbarKey(key);
    // Before buildToolbar() there is no button yet: the callback is kept, and a second call for
    // the same key replaces the first.
    if (!button) {
        m_pendingKeys.insert(key, open);
        return;
    }
    button->setProperty(WaitingProperty, false);
    button->setEnabled(true);
    connect(button, &QAction::triggered, this, [open] { open(); });
}

void MainMenus::setEnabledByRights(QAction *action, bool permitted)
{
    // Enabled only when both the switch allows it and a window is connected; e.g. permitted but
    // waiting gives disabled.
    if (action)
        action->setEnabled(permitted && !isWaitingForWindow(action));
}

void MainMenus::applyPermissions(const ClientSettings &settings)
{
    // Guards the enabledChanged handlers of waitForWindow() for the whole rights loop, so enabling
    // here leaves the waiting marks untouched.
    m_applying = true;
    // Menu rights: an item stays visible either way.
    for (const Permissions::MenuRight &right : Permissions::menuRights()) {
        // One switch governs both the menu item and, where it has one, its toolbar key.
        const bool on = settings.isOn(right.sw);
        setEnabledByRights(action(right.menuItem), on);
        if (!right.toolbarKey.isEmpty())
            setEnabledByRights(toolbarKey(right.toolbarKey), on);
    }
    // "Schedule Groups" is not in menuRights(); it follows the Scheduler switch.
    setEnabledByRights(action(QStringLiteral("ScheduleGroups")),
                       settings.isOn(ClientSettings::Switch::Scheduler));
    m_applying = false;
    // Only asks for the DDE server when the switch is on; a switch that is off emits nothing here.
    if (settings.isOn(ClientSettings::Switch::DdeAbility))
        emit ddeServerWanted(true);

    // The button layout changes the window only in its normal state.
    const Qt::WindowStates state = m_window->windowState();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // Minimised, maximised or full screen: the layout shows all of the last applied button
        // count, and menus, toolbar and window size are left as they are.
        m_layout = ButtonLayout::allShown(m_buttonCount);
    } else {
        // Only here is the button count updated from the settings.
        m_layout = ButtonLayout::forVersion(settings.buttonVersion);
        m_buttonCount = m_layout.count;
        for (const QString &name : {QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Help")})
            menu(name)->menuAction()->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("Scheduler"))->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("ScheduleGroups"))->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("Sensor"))->setVisible(m_layout.allMenusVisible);
        // A layout without a toolbar value leaves the toolbar's visibility as it was.
        if (m_layout.toolbarVisible)
            Toolbar1->setVisible(*m_layout.toolbarVisible);
        // The layout's size, grown where the buttons, the picture beside them or every toolbar
        // key would not fit (fonts and styles here are wider than the layout's own).
        const QSize outer = m_layout.sizeTwips / 15;
        // The difference between frame and client geometry is the title bar and borders; e.g. a
        // 9000×6000 twip layout is 600×400 pixels at 15 twips per pixel, and a 16×39 frame leaves
        // 584×361 for the client area.
        const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
        QSize inner = (outer - frame).expandedTo(m_window->minimumSizeHint());
        // When the toolbar shows, the window is at least as wide as the toolbar needs, so no key
        // is cut off.
        if (Toolbar1->isVisibleTo(m_window))
            inner.setWidth(qMax(inner.width(), Toolbar1->sizeHint().width()));
        m_window->resize(inner);
    }
    // The tray and the buttonLayoutApplied receivers get the layout in both window states.
    m_tray->applyLayout(m_layout);
    m_buttonEditAllowed = settings.editButtons;
    emit buttonLayoutApplied(m_layout);
}
