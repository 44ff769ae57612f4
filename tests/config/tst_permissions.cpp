/*
 * Tests how client settings drive the main window's permissions. The layout table is checked
 * first, then its effects on a real main window: its size, menus, toolbar and mini panel. Further
 * tests cover menu items and toolbar keys against their switches, the DDE switch's signal, and the
 * editor tab rules. Each test builds a fresh Window, whose constructor builds the toolbar and
 * loads the mini buttons before applyPermissions runs. slotList turns the per-slot flags into
 * short text, so layouts compare as strings.
 */
#include "buttonlayout.h"
#include "clientsettings.h"
#include "mainmenus.h"
#include "permissions.h"
#include "traypanel.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

// The permissions: menu rights and toolbar keys, the five button layouts with the window's size,
// menus and toolbar, button editing, and the macro editor's tabs.
class TestPermissions : public QObject
{
    Q_OBJECT

    using Switch = ClientSettings::Switch;

    // Slots as a compact text: "1-4,7-10".
    static QString slotList(const std::array<bool, ButtonLayout::Slots + 1> &shown)
    {
        // Walks slots 1..Slots, skipping hidden ones and collecting each unbroken run of shown
        // slots. Slots 1-4 and 7-10 shown: n=1 starts a run that ends at n=5, giving "1-4"; 5 and
        // 6 are skipped; the run from 7 ends at 11, giving "7-10". The result is "1-4,7-10". Index
        // 0 of the array is never read.
        QStringList runs;
        int n = 1;
        while (n <= ButtonLayout::Slots) {
            if (!shown[std::size_t(n)]) {
                ++n;
                continue;
            }
            const int first = n;
            while (n <= ButtonLayout::Slots && shown[std::size_t(n)])
                ++n;
            // A run of one slot is written bare (only slot 5 gives "5"), and a longer run as
            // first-last.
            runs << (first == n - 1 ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(n - 1));
        }
        return runs.join(QLatin1Char(','));
    }

    // Settings with every switch off, so a test can turn on only the switches it is about.
    static ClientSettings allOff()
    {
        ClientSettings settings;
        for (int i = 0; i < ClientSettings::SwitchCount; ++i)
            settings.setOn(Switch(i), false);
        return settings;
    }

    // A minimal main window: a central label named Image1, the menus, a built toolbar and loaded
    // mini buttons. applyPermissions needs all of these to exist first.
    struct Window
    {
        QMainWindow window;
        MainMenus *menus;
        Window()
        {
            auto *picture = new QLabel(&window);
            picture->setObjectName(QStringLiteral("Image1"));
            window.setCentralWidget(picture);
            menus = new MainMenus(&window, QIcon());
            menus->buildToolbar();
            menus->tray()->loadMinibuttons();
        }
    };

private slots:
    void layouts_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("twips");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("miniItems");
        // The layout's toolbarVisible is optional; -1 stands for no value, meaning the layout
        // leaves the toolbar as it is.
        QTest::addColumn<int>("toolbar"); // -1 unchanged, 0 hidden, 1 shown
        QTest::addColumn<bool>("allMenus");
        QTest::newRow("4") << 4 << 4 << QSize(2715, 4500) << "1-4"
                           << "1-4" << 1 << false;
        QTest::newRow("8") << 8 << 8 << QSize(4865, 4500) << "1-4,7-10"
                           << "1-10" << 0 << true;
        QTest::newRow("12") << 12 << 12 << QSize(4965, 5645) << "1-12"
                            << "1-12" << 0 << true;
        QTest::newRow("18") << 18 << 18 << QSize(7125, 5645) << "1-18"
                            << "1-18" << -1 << true;
        QTest::newRow("24") << 24 << 24 << QSize(9275, 5650) << "1-24"
                            << "1-24" << -1 << true;
        // Version 6 has no layout of its own, so forVersion falls back to the 8-button layout with
        // all its values.
        QTest::newRow("6 is no layout: 8") << 6 << 8 << QSize(4865, 4500) << "1-4,7-10"
                                           << "1-10" << 0 << true;
    }

    void layouts()
    {
        QFETCH(int, version);
        QFETCH(int, count);
        QFETCH(QSize, twips);
        QFETCH(QString, buttons);
        QFETCH(QString, miniItems);
        QFETCH(int, toolbar);
        QFETCH(bool, allMenus);
        // First the pure layout table, with no window involved; catcher slots always match the
        // button slots.
        const ButtonLayout layout = ButtonLayout::forVersion(version);
        QCOMPARE(layout.count, count);
        QCOMPARE(layout.sizeTwips, twips);
        QCOMPARE(slotList(layout.button), buttons);
        QCOMPARE(slotList(layout.catcher), buttons);
        QCOMPARE(slotList(layout.miniItem), miniItems);
        // Maps the optional toolbar flag onto the column's -1/0/1 encoding.
        QCOMPARE(layout.toolbarVisible.has_value() ? int(*layout.toolbarVisible) : -1, toolbar);
        QCOMPARE(layout.allMenusVisible, allMenus);

        // Applied to the main window: its size, menus, toolbar and mini panel follow.
        Window w;
        ClientSettings settings;
        settings.buttonVersion = version;
        // Button editing is granted only in the 24-button row, to check that ButtonEditAllowed
        // follows the setting.
        settings.editButtons = version == 24;
        // Exactly one buttonLayoutApplied signal is expected per applyPermissions call.
        QSignalSpy applied(w.menus, &MainMenus::buttonLayoutApplied);
        w.menus->applyPermissions(settings);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(w.menus->ButtonCount(), count);
        QCOMPARE(w.menus->ButtonEditAllowed(), version == 24);
        // The layout's size, grown only where the toolbar's keys would not fit.
        const QSize least = twips / 15;
        // Height must equal the layout's twips/15 (4500/15 = 300 pixels for version 4). Width may
        // be larger, because a shown toolbar can widen the window to fit its keys.
        QVERIFY2(w.window.width() >= least.width() && w.window.height() == least.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(w.window.width()).arg(w.window.height())));
        // Without a shown toolbar nothing can widen the window, so its size must be exact (version
        // 8: 4865/15 by 4500/15, i.e. 324x300).
        if (toolbar != 1)
            QCOMPARE(w.window.size(), least);
        for (const char *menu : {"Edit", "View", "Help"})
            QCOMPARE(w.menus->menu(QString::fromLatin1(menu))->menuAction()->isVisible(), allMenus);
        // The File menu stays visible in every layout.
        QVERIFY(w.menus->menu(QStringLiteral("File"))->menuAction()->isVisible());
        QCOMPARE(w.menus->action(QStringLiteral("Scheduler"))->isVisible(), allMenus);
        QCOMPARE(w.menus->action(QStringLiteral("Sensor"))->isVisible(), allMenus);
        QCOMPARE(!w.menus->toolbar()->isHidden(), toolbar != 0);
        // Same indexing as the layout arrays: slot n at index n, index 0 unused.
        std::array<bool, ButtonLayout::Slots + 1> shownItems{};
        for (int n = 1; n <= ButtonLayout::Slots; ++n)
            shownItems[std::size_t(n)] = w.menus->tray()->Minibutton(n)->isVisible();
        QCOMPARE(slotList(shownItems), miniItems);
    }

    // A minimised or maximised window keeps its size, menus and ButtonCount; every slot shows.
    void layoutWaitsForTheNormalState()
    {
        Window w;
        ClientSettings settings;
        settings.buttonVersion = 4;
        w.menus->applyPermissions(settings);
        QCOMPARE(w.menus->ButtonCount(), 4);
        // Maximised before the second apply, so the 24-button layout must not resize the window or
        // change the menus.
        w.window.setWindowState(Qt::WindowMaximized);
        const QSize size = w.window.size();
        settings.buttonVersion = 24;
        settings.editButtons = true;
        w.menus->applyPermissions(settings);
        // ButtonCount and window size stay at the 4-button values while not in the normal state.
        QCOMPARE(w.menus->ButtonCount(), 4);
        QCOMPARE(w.window.size(), size);
        QVERIFY(!w.menus->menu(QStringLiteral("Edit"))->menuAction()->isVisible());
        // The layout itself is already recorded as 24 slots, and the mini button for slot 24
        // shows.
        QCOMPARE(slotList(w.menus->buttonLayout().button), QStringLiteral("1-24"));
        QVERIFY(w.menus->tray()->Minibutton(24)->isVisible());
        // The edit permission is applied at once, whatever the window state.
        QVERIFY(w.menus->ButtonEditAllowed());
    }

    void menuRights()
    {
        Window w;
        // Two items whose windows exist; the others still wait for theirs.
        w.menus->connectItem(QStringLiteral("Monitor"), [] {});
        w.menus->connectToolbarKey(QStringLiteral("Monitor"), [] {});
        // MacrosRunning is enabled by hand first, so the all-off apply must actively disable it.
        w.menus->action(QStringLiteral("MacrosRunning"))->setEnabled(true); // as the owning part does
        ClientSettings settings = allOff();
        w.menus->applyPermissions(settings);
        // With every switch off, each listed right's menu item (and toolbar key, if it has one) is
        // disabled.
        for (const Permissions::MenuRight &right : Permissions::menuRights()) {
            QAction *item = w.menus->action(right.menuItem);
            QVERIFY2(item, qPrintable(right.menuItem));
            QVERIFY2(!item->isEnabled(), qPrintable(right.menuItem));
            if (!right.toolbarKey.isEmpty())
                QVERIFY(!w.menus->toolbarKey(right.toolbarKey)->isEnabled());
        }
        // Disabled by its switch, Monitor is still visible.
        QVERIFY(w.menus->action(QStringLiteral("Monitor"))->isVisible());

        settings.setOn(Switch::Monitor, true);
        settings.setOn(Switch::MacrosRunning, true);
        settings.setOn(Switch::Macros, true);
        w.menus->applyPermissions(settings);
        QVERIFY(w.menus->action(QStringLiteral("Monitor"))->isEnabled());
        QVERIFY(w.menus->toolbarKey(QStringLiteral("Monitor"))->isEnabled());
        QVERIFY(w.menus->action(QStringLiteral("MacrosRunning"))->isEnabled());
        // Permitted, but its window is not part of the client yet.
        QVERIFY(!w.menus->action(QStringLiteral("Macros"))->isEnabled());
        QVERIFY(!w.menus->toolbarKey(QStringLiteral("Macros"))->isEnabled());
        QVERIFY(!w.menus->action(QStringLiteral("Events"))->isEnabled());
    }

    void ddeSwitchLoadsTheDdeWindow()
    {
        Window w;
        QSignalSpy wanted(w.menus, &MainMenus::ddeServerWanted);
        ClientSettings settings = allOff();
        w.menus->applyPermissions(settings);
        // With the switch off, nothing is emitted.
        QCOMPARE(wanted.size(), 0);
        settings.setOn(Switch::DdeAbility, true);
        w.menus->applyPermissions(settings);
        // A second apply with the switch still on emits again, so the signal fires on each apply,
        // not only on a change.
        w.menus->applyPermissions(settings);
        QCOMPARE(wanted.size(), 2);
        // The signal's first argument is true when the switch is on.
        QVERIFY(wanted.at(0).at(0).toBool());
    }

    void editorTabs()
    {
        ClientSettings settings = allOff();
        settings.setOn(Switch::MacroWavFiles, true);
        // Tab 9 follows MacroWavFiles; tab 0's switch is off in allOff, so it is disabled.
        QCOMPARE(Permissions::editorTabEnabled(settings, 9), std::optional<bool>(true));
        QCOMPARE(Permissions::editorTabEnabled(settings, 0), std::optional<bool>(false));
        // Tabs 8 and 10 get no answer (nullopt), while the list of tabs has nine entries.
        QCOMPARE(Permissions::editorTabEnabled(settings, 8), std::nullopt);
        QCOMPARE(Permissions::editorTabEnabled(settings, 10), std::nullopt);
        QCOMPARE(Permissions::editorTabs().size(), 9);
    }
};

// QTEST_MAIN creates a widget-capable application, which QMainWindow needs.
QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
