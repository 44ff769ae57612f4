/*
 * Runs the tray icon and its pop-up menu for a main window. The constructor builds the menu with
 * the first mini button and the Hide/Show item, and creates the tray icon. loadMinibuttons later
 * fills slots 2 onward between the first button and the second separator, and applyLayout toggles
 * their visibility. A double click starts a 50 ms single-shot timer whose timeout pops the menu at
 * the cursor. HideShow_Click toggles the window according to the item's caption.
 */
#include "traypanel.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>

const QString TrayPanel::HideCaption = QStringLiteral("Hide Vantorel");
const QString TrayPanel::ShowCaption = QStringLiteral("Show Vantorel");

// The menu is parented to the window and the tray icon to this object, which is itself a child of
// the window.
TrayPanel::TrayPanel(QMainWindow *window, const QIcon &icon)
    : QObject(window), m_window(window), MiniPanel(new QMenu(QStringLiteral("MiniPanel"), window)),
      cSysTray1(new QSystemTrayIcon(icon, this))
{
    MiniPanel->setObjectName(QStringLiteral("MiniPanel"));
    MiniPanel->addSeparator()->setObjectName(QStringLiteral("line10"));
    // Index 0 of m_minibuttons is never filled, so slot n maps directly to index n.
    m_minibuttons[1] = MiniPanel->addAction(QString());
    m_minibuttons[1]->setObjectName(QStringLiteral("Minibutton1"));
    MiniPanel->addSeparator()->setObjectName(QStringLiteral("line3"));
    HideShow = MiniPanel->addAction(HideCaption);
    HideShow->setObjectName(QStringLiteral("HideShow"));
    connect(HideShow, &QAction::triggered, this, &TrayPanel::HideShow_Click);

    getpopupmenutimer.setObjectName(QStringLiteral("getpopupmenutimer"));
    getpopupmenutimer.setInterval(50);
    getpopupmenutimer.setSingleShot(true);
    connect(&getpopupmenutimer, &QTimer::timeout, this, &TrayPanel::getpopupmenutimer_Timer);

    cSysTray1->setObjectName(QStringLiteral("cSysTray1"));
    cSysTray1->setToolTip(QStringLiteral("Vantorel"));
    connect(cSysTray1, &QSystemTrayIcon::activated, this, &TrayPanel::trayActivated);
    // Without a system tray the icon stays hidden.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        cSysTray1->show();
}

TrayPanel::~TrayPanel() = default;

void TrayPanel::loadMinibuttons()
{
    QAction *before = m_minibuttons[1];
    const QList<QAction *> actions = MiniPanel->actions();
    // This is the position right after Minibutton1. value returns null past the end of the list,
    // and inserting before a null action appends.
    const qsizetype after = actions.indexOf(before) + 1;
    QAction *line3 = actions.value(after);
    for (int n = 2; n <= ButtonLayout::Slots; ++n) {
        // Slots that are already filled are skipped, so a second call adds nothing.
        if (m_minibuttons[std::size_t(n)])
            continue;
        auto *item = new QAction(MiniPanel);
        item->setObjectName(QStringLiteral("Minibutton%1").arg(n));
        // Each new item goes just ahead of line3, which keeps them in order 2, 3, and so on.
        MiniPanel->insertAction(line3, item);
        m_minibuttons[std::size_t(n)] = item;
    }
}

QAction *TrayPanel::Minibutton(int n) const
{
    // A number outside 1 to Slots gives null rather than indexing outside the array.
    return n >= 1 && n <= ButtonLayout::Slots ? m_minibuttons[std::size_t(n)] : nullptr;
}

void TrayPanel::applyLayout(const ButtonLayout &layout)
{
    for (int n = 1; n <= ButtonLayout::Slots; ++n) {
        if (QAction *item = m_minibuttons[std::size_t(n)])
            item->setVisible(layout.miniItem[std::size_t(n)]);
    }
}

void TrayPanel::removeIcon()
{
    cSysTray1->hide();
}

void TrayPanel::HideShow_Click()
{
    // The caption holds the state: any text other than HideCaption means the window is hidden.
    if (HideShow->text() != HideCaption) {
        HideShow->setText(HideCaption);
        m_window->show();
        // Setting no state takes the window out of a minimised or maximised state.
        m_window->setWindowState(Qt::WindowNoState);
        return;
    }
    // Hidden, the window stays loaded and keeps working; the tray icon remains.
    HideShow->setText(ShowCaption);
    m_window->hide();
}

void TrayPanel::trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A single click or any other activation reason does nothing.
    if (reason == QSystemTrayIcon::DoubleClick)
        getpopupmenutimer.start();
}

void TrayPanel::getpopupmenutimer_Timer()
{
    getpopupmenutimer.stop();
    // The menu opens where the cursor is when the timer fires, not where the click happened.
    MiniPanel->popup(QCursor::pos());
}
