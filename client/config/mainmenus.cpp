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

const char *const WaitingProperty = "vantorelWaitingForWindow";

const QStringList ToolbarKeys = {QStringLiteral("DirectControl"), QStringLiteral("LightLevels"),
                                 QStringLiteral("PlanView"),      QStringLiteral("Macros"),
                                 QStringLiteral("Monitor"),       QStringLiteral("Scheduler")};

} // namespace

MainMenus::MainMenus(QMainWindow *window, const QIcon &trayIcon)
    : QObject(window), m_window(window), Toolbar1(new QToolBar(QStringLiteral("Toolbar1"), window)),
      m_tray(new TrayPanel(window, trayIcon)), m_placement(new WindowPlacement(window))
{
    QMenu *file = addMenu(QStringLiteral("File"), QStringLiteral("File"));
    addItem(file, QStringLiteral("Config"), QStringLiteral("Config"));
    addSeparator(file, QStringLiteral("separator2"));
    addItem(file, QStringLiteral("Exit"), QStringLiteral("Exit"));

    QMenu *edit = addMenu(QStringLiteral("Edit"), QStringLiteral("Edit"));
    addItem(edit, QStringLiteral("AreaName"), QStringLiteral("Area Names"));
    addItem(edit, QStringLiteral("LightLevel"), QStringLiteral("Light Level Settings"));
    addItem(edit, QStringLiteral("Events"), QStringLiteral("Events"));
    addItem(edit, QStringLiteral("Scheduler"), QStringLiteral("Scheduler"));
    addItem(edit, QStringLiteral("ScheduleGroups"), QStringLiteral("Schedule Groups"));
    addItem(edit, QStringLiteral("email"), QStringLiteral("E-mails"));
    addItem(edit, QStringLiteral("Captures"), QStringLiteral("Custom Codes"));
    addItem(edit, QStringLiteral("InfraRed"), QStringLiteral("Infra Red Codes"))->setVisible(false);
    addItem(edit, QStringLiteral("DMX"), QStringLiteral("DMX commands"))->setVisible(false);
    QAction *dde2 = addItem(edit, QStringLiteral("DDE2"), QStringLiteral("DDE Ability"));
    dde2->setVisible(false);
    dde2->setCheckable(true);
    addItem(edit, QStringLiteral("DDE"), QStringLiteral("DDE ability"))->setVisible(false);
    addItem(edit, QStringLiteral("Prismel"), QStringLiteral("Prismel Fibre Optics"));
    addItem(edit, QStringLiteral("RollCall"), QStringLiteral("RollCall"));
    addSeparator(edit, QStringLiteral("line1"));
    addItem(edit, QStringLiteral("Macros"), QStringLiteral("Macros"));
    addSeparator(edit, QStringLiteral("line"));

    QMenu *view = addMenu(QStringLiteral("View"), QStringLiteral("View"));
    addItem(view, QStringLiteral("DirectControl"), QStringLiteral("Direct Control"));
    addItem(view, QStringLiteral("Plan"), QStringLiteral("Plan"));
    addItem(view, QStringLiteral("Monitor"), QStringLiteral("Monitor"));
    addItem(view, QStringLiteral("Sensor"), QStringLiteral("Sensor Log"));
    addItem(view, QStringLiteral("MacrosRunning"), QStringLiteral("Macros Running"));

    // The check marks of "Comms" tell the bus link's mode; the menu itself never shows.
    QMenu *comms = addMenu(QStringLiteral("Comms"), QStringLiteral("Comms"));
    comms->menuAction()->setVisible(false);
    comms->setEnabled(false);
    addItem(comms, QStringLiteral("Comport"), QStringLiteral("Com Port"))->setCheckable(true);
    QAction *tcp = addItem(comms, QStringLiteral("tcp"), QStringLiteral("TCP/IP"));
    tcp->setCheckable(true);
    tcp->setChecked(true);

    QMenu *reports = addMenu(QStringLiteral("Reports"), QStringLiteral("Reports"));
    addItem(reports, QStringLiteral("EneryUsage"), QStringLiteral("Energy Usage"));

    QMenu *help = addMenu(QStringLiteral("Help"), QStringLiteral("Help"));
    addItem(help, QStringLiteral("About"), QStringLiteral("About"));
    addItem(help, QStringLiteral("Contents"), QStringLiteral("Contents"));
    addSeparator(help, QStringLiteral("line4"));

    // "DDE Ability" toggles its check mark and with it the DDE server window.
    connect(dde2, &QAction::triggered, this, [this](bool checked) { emit ddeServerWanted(checked); });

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
    menu->menuAction()->setObjectName(name + QStringLiteral("Menu"));
    return menu;
}

QAction *MainMenus::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    waitForWindow(item);
    return item;
}

void MainMenus::addSeparator(QMenu *menu, const QString &name)
{
    menu->addSeparator()->setObjectName(name);
}

void MainMenus::buildToolbar()
{
    if (!m_toolbarKeys.isEmpty())
        return;
    for (const QString &key : ToolbarKeys) {
        QAction *button = Toolbar1->addAction(ToolbarPictures::picture(key), key);
        button->setObjectName(QStringLiteral("Toolbar1_") + key);
        button->setToolTip(key);
        waitForWindow(button);
        m_toolbarKeys.insert(key, button);
    }
    for (auto it = m_pendingKeys.cbegin(); it != m_pendingKeys.cend(); ++it)
        connectToolbarKey(it.key(), it.value());
    m_pendingKeys.clear();
}

void MainMenus::waitForWindow(QAction *action)
{
    action->setProperty(WaitingProperty, true);
    action->setEnabled(false);
    // Enabling the action from outside the permissions counts as its window having come.
    connect(action, &QAction::enabledChanged, this, [this, action](bool enabled) {
        if (enabled && !m_applying)
            action->setProperty(WaitingProperty, false);
    });
}

bool MainMenus::isWaitingForWindow(const QAction *action) const
{
    return action && action->property(WaitingProperty).toBool();
}

QAction *MainMenus::action(const QString &objectName) const
{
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
    if (action)
        action->setEnabled(permitted && !isWaitingForWindow(action));
}

void MainMenus::applyPermissions(const ClientSettings &settings)
{
    m_applying = true;
    // Menu rights: an item stays visible either way.
    for (const Permissions::MenuRight &right : Permissions::menuRights()) {
        const bool on = settings.isOn(right.sw);
        setEnabledByRights(action(right.menuItem), on);
        if (!right.toolbarKey.isEmpty())
            setEnabledByRights(toolbarKey(right.toolbarKey), on);
    }
    setEnabledByRights(action(QStringLiteral("ScheduleGroups")), settings.isOn(ClientSettings::Switch::Scheduler));
    m_applying = false;
    if (settings.isOn(ClientSettings::Switch::DdeAbility))
        emit ddeServerWanted(true);

    // The button layout changes the window only in its normal state.
    const Qt::WindowStates state = m_window->windowState();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        m_layout = ButtonLayout::allShown(m_buttonCount);
    } else {
        m_layout = ButtonLayout::forVersion(settings.buttonVersion);
        m_buttonCount = m_layout.count;
        const QSize outer = m_layout.sizeTwips / 15;
        const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
        m_window->resize(outer - frame);
        for (const QString &name : {QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Help")})
            menu(name)->menuAction()->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("Scheduler"))->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("ScheduleGroups"))->setVisible(m_layout.allMenusVisible);
        action(QStringLiteral("Sensor"))->setVisible(m_layout.allMenusVisible);
        if (m_layout.toolbarVisible)
            Toolbar1->setVisible(*m_layout.toolbarVisible);
    }
    m_tray->applyLayout(m_layout);
    m_buttonEditAllowed = settings.editButtons;
    emit buttonLayoutApplied(m_layout);
}
