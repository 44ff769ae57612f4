/*
 * Qt Test cases that drive the Vantorel main window through Form_Load. They check the names and
 * order of the menu, toolbar and tray panel items, that items open their windows, hiding and
 * showing from the tray, WindowPlacement restoring the place stored in QSettings, the
 * configuration dialog's OK ending the client, and each button layout. init builds a ConfigSite.
 * cleanup closes the config database, clears the Vantorel QSettings and drops the site, so a
 * stored window place cannot carry over to the next test. The helpers flatten menus to comparable
 * string lists, set the button layout in the Config table and look up visible top-level windows by
 * object name.
 */
#include "aboutform.h"
#include "buslink.h"
#include "configform.h"
#include "configsaver.h"
#include "macroruntime.h"
#include "mainbuttons.h"
#include "mainmenus.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "openconfigsite.h"
#include "schedulegroupsform.h"
#include "sitefolder.h"
#include "sqlitedatabase.h"
#include "traypanel.h"
#include "vantorel.h"
#include "windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>

// The main window's menus, toolbar and tray panel in the running client: the menu tree, every
// window that exists reached from it, hiding and showing, the window's place between runs, and
// the configuration dialog's OK closing the client.
class TestMainWindowMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;

    // Each action becomes "objectName=text" and each separator becomes "-", so a whole menu
    // compares as one list and both a renamed object and a changed caption are caught.
    static QStringList itemsOf(const QMenu *menu)
    {
        QStringList items;
        for (const QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->objectName() + QLatin1Char('=') + a->text());
        return items;
    }

    // The update changes the buttonversion column of every Config row. Each test calls it before
    // constructing the Vantorel window, so the chosen layout is in place when Form_Load reads the
    // configuration.
    static void setButtonLayout(int buttons)
    {
        SqliteDatabase db(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
        QSqlQuery update(db.db());
        update.prepare(QStringLiteral("UPDATE Config SET buttonversion = ?"));
        update.addBindValue(buttons);
        QVERIFY(update.exec());
    }

    // Only visible windows count, so a help window that has been closed but not yet deleted is not
    // found.
    static QWidget *topLevel(const QString &objectName)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName && w->isVisible())
                return w;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanup()
    {
        ConfigDatabase::close();
        // The stored window state and place are removed here, so every placement test starts from
        // what its own data row writes.
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
        m_site.reset();
    }

    void menuTree()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        // The port probe is pointed at the site's "dev" folder, so probing for serial ports looks
        // only there.
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        MainMenus *menus = window.mainMenus();
        QStringList bar;
        for (const QAction *a : window.menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"File", "Edit", "View", "Comms", "Reports", "Help"}));
        // Comms stays in the menu bar list, but its menu action is hidden.
        QVERIFY(!menus->menu(QStringLiteral("Comms"))->menuAction()->isVisible());
        QCOMPARE(itemsOf(menus->menu(QStringLiteral("File"))),
                 (QStringList{"Config=Config", "-", "Exit=Exit"}));
        QCOMPARE(itemsOf(menus->menu(QStringLiteral("Edit"))),
                 (QStringList{"AreaName=Area Names", "LightLevel=Light Level Settings", "Events=Events",
                              "Scheduler=Scheduler", "ScheduleGroups=Schedule Groups", "email=E-mails",
                              "Captures=Custom Codes", "InfraRed=Infra Red Codes", "DMX=DMX commands",
                              "DDE2=DDE Ability", "DDE=DDE ability", "Prismel=Prismel Fibre Optics",
                              "RollCall=RollCall", "-", "Macros=Macros", "-"}));
        QCOMPARE(itemsOf(menus->menu(QStringLiteral("View"))),
                 (QStringList{"DirectControl=Direct Control", "Plan=Plan", "Monitor=Monitor",
                              "Sensor=Sensor Log", "MacrosRunning=Macros Running"}));
        QCOMPARE(itemsOf(menus->menu(QStringLiteral("Reports"))), QStringList{"EneryUsage=Energy Usage"});
        QCOMPARE(itemsOf(menus->menu(QStringLiteral("Help"))),
                 (QStringList{"About=About", "Contents=Contents", "-"}));
        // InfraRed and DMX are present in the Edit menu but hidden.
        for (const char *hidden : {"InfraRed", "DMX"})
            QVERIFY(!window.action(QString::fromLatin1(hidden))->isVisible());
        // The two DDE items follow the DDE switch (on in a new site).
        for (const char *dde : {"DDE2", "DDE"})
            QVERIFY(window.action(QString::fromLatin1(dde))->isVisible());
        // The tcp action is checked in a new site.
        QVERIFY(window.action(QStringLiteral("tcp"))->isChecked());

        QStringList keys;
        for (const QAction *a : menus->toolbar()->actions())
            keys << a->toolTip();
        QCOMPARE(keys,
                 (QStringList{"DirectControl", "LightLevels", "PlanView", "Macros", "Monitor", "Scheduler"}));

        const QStringList panel = itemsOf(menus->tray()->miniPanel());
        // The tray panel holds 27 entries. The first is a separator, index 24 is Minibutton24 with
        // empty text, index 25 is a separator, and the last is the hide and show item.
        QCOMPARE(panel.size(), 27);
        QCOMPARE(panel.first(), QStringLiteral("-"));
        QCOMPARE(panel.at(24), QStringLiteral("Minibutton24="));
        QCOMPARE(panel.at(25), QStringLiteral("-"));
        QCOMPARE(panel.last(), QStringLiteral("HideShow=Hide Vantorel"));

        // The blank site offers every item; those whose window exists are enabled, with its key.
        for (const char *open :
             {"Config", "Exit", "Monitor", "ScheduleGroups", "MacrosRunning", "Macros", "About", "Contents",
              "AreaName", "LightLevel", "DirectControl", "Prismel", "Sensor", "RollCall", "EneryUsage", "Plan"})
            QVERIFY2(window.action(QString::fromLatin1(open))->isEnabled(), open);
        QVERIFY(menus->toolbarKey(QStringLiteral("Monitor"))->isEnabled());
        QVERIFY(menus->toolbarKey(QStringLiteral("Macros"))->isEnabled());
        // A blank site has the 8-button layout, and editing buttons is allowed.
        QCOMPARE(menus->ButtonCount(), 8);
        QVERIFY(menus->ButtonEditAllowed());
    }

    void itemsReachTheirWindows()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        window.show();

        // The Monitor menu item and the Monitor toolbar key each show the monitor window. The
        // window is hidden in between, so the second check cannot pass on the first trigger alone.
        window.action(QStringLiteral("Monitor"))->trigger();
        QVERIFY(window.monitor()->isVisible());
        window.monitor()->hide();
        window.mainMenus()->toolbarKey(QStringLiteral("Monitor"))->trigger();
        QVERIFY(window.monitor()->isVisible());

        window.action(QStringLiteral("Config"))->trigger();
        QVERIFY(window.configForm()->isVisible());
        // The configuration dialog opens locked and is a child of the main window.
        QVERIFY(window.configForm()->isLocked());
        QCOMPARE(window.configForm()->windowTitle(), QStringLiteral("Configuration Settings"));
        QVERIFY(window.configForm()->testSweep().canSend()); // through the client's send path
        QCOMPARE(window.configForm()->parentWidget(), &window);
        window.configForm()->CancelButton_Click();

        window.action(QStringLiteral("ScheduleGroups"))->trigger();
        QVERIFY(window.findChild<ScheduleGroupsForm *>()->isVisible());

        window.action(QStringLiteral("About"))->trigger();
        QVERIFY(window.findChild<AboutForm *>());

        window.action(QStringLiteral("Contents"))->trigger();
        QVERIFY(topLevel(QStringLiteral("VantorelHelp")));
        // The Contents shortcut is the platform's standard HelpContents key rather than a fixed
        // key code.
        QCOMPARE(window.action(QStringLiteral("Contents"))->shortcut(),
                 QKeySequence(QKeySequence::HelpContents));

        // The recorder catches any box that Exit raises, so the test does not wait for a user.
        MessageBoxRecorder boxes;
        window.action(QStringLiteral("Exit"))->trigger();
        QVERIFY(window.hasEnded());
    }

    void hideAndShowFromTheTrayPanel()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        window.show();
        TrayPanel *tray = window.mainMenus()->tray();
        // A double click on the tray icon opens the mini panel. QTRY_VERIFY waits for it to become
        // visible.
        tray->trayActivated(QSystemTrayIcon::DoubleClick);
        QTRY_VERIFY(tray->miniPanel()->isVisible());
        tray->miniPanel()->hide();

        // Each trigger toggles the main window and flips the item's caption between Hide and Show.
        tray->hideShow()->trigger();
        QVERIFY(!window.isVisible());
        QCOMPARE(tray->hideShow()->text(), QStringLiteral("Show Vantorel"));
        tray->hideShow()->trigger();
        QVERIFY(window.isVisible());
        // Showing the window again leaves it neither minimised nor maximised.
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(tray->hideShow()->text(), QStringLiteral("Hide Vantorel"));
    }

    void placeBetweenRuns_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("top");
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<bool>("maximised");
        // In these rows each stored coordinate is 15 times the pixel value: Left 4500 gives x 300
        // and Top 2250 gives y 150.
        QTest::addColumn<QPoint>("place"); // (-1,-1): as the design puts it
        QTest::newRow("first start") << QVariant() << QVariant() << QVariant() << false << QPoint(-1, -1);
        QTest::newRow("normal at 300,150")
            << QVariant("0") << QVariant("2250") << QVariant("4500") << false << QPoint(300, 150);
        QTest::newRow("maximised, restored to 300,150")
            << QVariant("2") << QVariant("2250") << QVariant("4500") << true << QPoint(300, 150);
        // Non-numeric values leave the state normal and y at the window's own 20, while the valid
        // Left still gives x 300.
        QTest::newRow("not a number")
            << QVariant("x") << QVariant("abc") << QVariant("4500") << false << QPoint(300, -1);
    }

    // The place the close guard stored, taken at the first show; the picture hides while maximised.
    void placeBetweenRuns()
    {
        QFETCH(QVariant, state);
        QFETCH(QVariant, top);
        QFETCH(QVariant, left);
        QFETCH(bool, maximised);
        QFETCH(QPoint, place);
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        const std::pair<const char *, QVariant> values[] = {{"Client/VantorelWindowState", state},
                                                            {"Client/VantorelTop", top},
                                                            {"Client/VantorelLeft", left}};
        for (const auto &[key, value] : values) {
            // An invalid QVariant means the key is not written at all, which is how the
            // first-start row leaves the store empty.
            if (value.isValid())
                store.setValue(QString::fromLatin1(key), value);
        }
        // sync writes the values out before WindowPlacement reads them.
        store.sync();
        QMainWindow window;
        auto *picture = new QLabel(&window);
        picture->setObjectName(QStringLiteral("Image1"));
        window.setCentralWidget(picture);
        // WindowPlacement is attached before the first show, because the stored place is applied
        // when the window is first shown.
        WindowPlacement placement(&window);
        // Position (40, 20) is what the window keeps when no usable place is stored.
        window.setGeometry(QRect(QPoint(40, 20), window.size()));
        window.show();
        QVERIFY(placement.isRestored());
        QCOMPARE(window.isMaximized(), maximised);
        // The central picture named Image1 is hidden while the window is maximised and shown again
        // in the normal state.
        QCOMPARE(picture->isVisible(), !maximised);
        window.showMaximized();
        QTRY_VERIFY(!picture->isVisible());
        window.showNormal();
        QTRY_VERIFY(picture->isVisible());
        // The stored place is the client area's corner in the normal state.
        QCOMPARE(window.geometry().x(), place.x() < 0 ? 40 : place.x());
        QCOMPARE(window.geometry().y(), place.y() < 0 ? 20 : place.y());
    }

    void okOfTheDialogClosesTheClient()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        // doNotAllowShutdown is set to true, and the OK button must still end the client.
        window.settings().doNotAllowShutdown = true; // OK closes the client all the same
        window.show();
        window.showConfig();
        // The password OK unlocks the dialog before its OK button is pressed.
        window.configForm()->PWDokButton_Click();
        MessageBoxRecorder boxes;
        QSignalSpy ended(&window, &Vantorel::ended);
        window.configForm()->OkButton_Click();
        QCOMPARE(boxes.texts(), QStringList{ConfigSaver::RestartMessage});
        // The ended signal fires exactly once, together with the single restart message.
        QCOMPARE(ended.size(), 1);
        QVERIFY(window.hasEnded());
    }

    // Every button layout shows the picture (not a strip) and every toolbar key (none in the
    // overflow). VANTOREL_SCREENSHOT_DIR keeps a picture of each layout to look at.
    void layoutsShowThePictureAndEveryKey_data()
    {
        QTest::addColumn<int>("buttons");
        for (int n : {4, 8, 12, 18, 24})
            QTest::addRow("%d buttons", n) << n;
    }

    void layoutsShowThePictureAndEveryKey()
    {
        QFETCH(int, buttons);
        setButtonLayout(buttons);
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.show();
        // Waiting for exposure lets the layout settle before sizes and geometry are read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.macroRuntime()->buttons().ButtonCount(), buttons);
        const QString folder = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
        // A screenshot is saved only when the environment variable names a folder.
        if (!folder.isEmpty())
            window.grab().save(QStringLiteral("%1/mainwindow-%2.png").arg(folder).arg(buttons));

        auto *picture = window.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(picture && picture->isVisible());
        // A picture below 160 by 100 pixels counts as a strip rather than a picture.
        QVERIFY2(picture->width() >= 160 && picture->height() >= 100,
                 qPrintable(QStringLiteral("picture %1x%2").arg(picture->width()).arg(picture->height())));
        // The 8- and 12-button layouts hide the toolbar; where it shows, it shows every key.
        auto *toolbar = window.findChild<QToolBar *>();
        QVERIFY(toolbar);
        QCOMPARE(toolbar->isVisible(), buttons != 8 && buttons != 12);
        // When the toolbar is hidden the loop runs over an empty list. Otherwise every visible key
        // must have a visible widget that lies wholly inside the toolbar, which means none has
        // moved to the overflow menu.
        for (QAction *key : toolbar->isVisible() ? toolbar->actions() : QList<QAction *>{}) {
            if (!key->isVisible())
                continue;
            QWidget *shown = toolbar->widgetForAction(key);
            QVERIFY2(shown && shown->isVisible() && toolbar->rect().contains(shown->geometry()),
                     qPrintable(key->objectName()));
        }
    }

    // F1 reaches the help from the main window and from another of the client's windows, also in
    // the 4-button layout, whose Help menu is hidden.
    void f1OpensTheHelpInEveryLayout_data() { layoutsShowThePictureAndEveryKey_data(); }

    void f1OpensTheHelpInEveryLayout()
    {
        QFETCH(int, buttons);
        setButtonLayout(buttons);
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        window.show();
        for (QWidget *shown : {static_cast<QWidget *>(&window), static_cast<QWidget *>(window.monitor())}) {
            // The monitor is opened through its toolbar key before it is activated.
            if (shown == window.monitor())
                window.mainMenus()->toolbarKey(QStringLiteral("Monitor"))->trigger();
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
            // F1 goes to the focused widget, or to the window itself when nothing has focus, as a
            // user's key press would.
            QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
            QTest::keyClick(focused, Qt::Key_F1);
            QWidget *help = topLevel(QStringLiteral("VantorelHelp"));
            QVERIFY2(help, qPrintable(shown->objectName()));
            help->close();
            // The help window is closed and deleted, and the loop waits until it is gone, so the
            // next pass cannot find the old one.
            help->deleteLater();
            QTRY_VERIFY(!topLevel(QStringLiteral("VantorelHelp")));
        }
    }

    void captionFollowsTheProjectName()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        window.showConfig();
        window.configForm()->PWDokButton_Click();
        QTest::keyClicks(window.configForm()->findChild<QLineEdit *>(QStringLiteral("ProjectNameTextBox")),
                         QStringLiteral("Library"));
        // Typing into the project name box updates the main window's caption at once.
        QCOMPARE(window.windowTitle(), QStringLiteral("Vantorel - Library"));
        // The release rate sets the serial outbox's pace when its box is left.
        auto *rate = window.configForm()->findChild<QLineEdit *>(QStringLiteral("ReleaserateTextBox"));
        rate->setText(QStringLiteral("120"));
        // editingFinished is emitted directly instead of moving focus, which triggers the same
        // update as leaving the box.
        emit rate->editingFinished();
        QCOMPARE(window.busLink()->serial().releaseRate(), 120);
        // Monitor logging follows its switch at once.
        window.configForm()
            ->findChild<QCheckBox *>(QStringLiteral("EnableMonitorLogCheck"))
            ->setChecked(false);
        QVERIFY(!window.monitor()->loggingEnabled());
        window.configForm()->CancelButton_Click();
        // Cancel restores monitor logging to its state before the dialog was edited.
        QVERIFY(window.monitor()->loggingEnabled());
    }
};

QTEST_MAIN(TestMainWindowMenus)
#include "tst_mainwindowmenus.moc"
