#include "configdatabase.h"
#include "configform.h"
#include "configsite.h"
#include "desktopplace.h"
#include "planviewform.h"
#include "planviewtreetoolboxform.h"
#include "planviewwindows.h"
#include "sitefolder.h"
#include "vantorel.h"

#include <QAction>
#include <QSettings>
#include <QTest>

// Where the client's windows open again, on a desktop whose window manager frames them (the test
// runs on a virtual display with openbox): the main window, the plan view and its view tree, after
// File → Exit and a new start, several times over, and in each of the main window's states.
class TestWindowPlaces : public QObject
{
    Q_OBJECT

    // One start of the client on a fresh site; the per-user store (the places) carries over.
    struct Start
    {
        ConfigSite site;
        Vantorel window;
    };

    static std::unique_ptr<Start> start()
    {
        auto s = std::make_unique<Start>();
        if (!s->site.isReady() || s->window.Form_Load() != Vantorel::LoadResult::Loaded)
            return nullptr;
        s->window.configForm()->portProbe().setDeviceFolder(SiteFolder::path(QStringLiteral("dev")));
        return s;
    }

    static void exit(Start &s)
    {
        s.window.action(QStringLiteral("Exit"))->trigger();
        QTRY_VERIFY(s.window.hasEnded());
        ConfigDatabase::close();
    }

private slots:
    void initTestCase()
    {
        if (!DesktopPlace::available())
            QSKIP(DesktopPlace::Missing);
    }

    void cleanup() { QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear(); }

    void windowsOpenWhereTheyWereClosed()
    {
        QRect main, plan, tree;
        for (int run = 0; run < 4; ++run) {
            const std::unique_ptr<Start> s = start();
            QVERIFY(s);
            s->window.show();
            s->window.action(QStringLiteral("Plan"))->trigger();
            PlanViewForm *planView = s->window.planViewWindows()->planView();
            PlanViewTreeToolBoxForm *treeWindow = s->window.planViewWindows()->treeWindow();
            QTRY_VERIFY_WITH_TIMEOUT(DesktopPlace::framed(&s->window) && DesktopPlace::framed(planView) &&
                                         DesktopPlace::framed(treeWindow),
                                     DesktopPlace::WaitMs);
            DesktopPlace::check(&s->window, run, QPoint(210, 170), &main);
            DesktopPlace::check(planView, run, QPoint(420, 300), &plan);
            DesktopPlace::check(treeWindow, run, QPoint(60, 320), &tree);
            if (QTest::currentTestFailed())
                return;
            exit(*s);
        }
    }

    void stateAndPlaceAfterAStart_data()
    {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("normal") << Qt::WindowNoState;
        QTest::newRow("minimised") << Qt::WindowMinimized;
        QTest::newRow("maximised") << Qt::WindowMaximized;
    }

    // The window opens in the state it was closed in, and back in its normal state it is where it
    // was before.
    void stateAndPlaceAfterAStart()
    {
        QFETCH(Qt::WindowState, state);
        QRect normal;
        {
            const std::unique_ptr<Start> s = start();
            QVERIFY(s);
            s->window.show();
            QTRY_VERIFY_WITH_TIMEOUT(DesktopPlace::framed(&s->window), DesktopPlace::WaitMs);
            DesktopPlace::check(&s->window, 0, QPoint(160, 120), &normal);
            s->window.setWindowState(state);
            QTRY_COMPARE(s->window.windowState() & ~Qt::WindowActive, Qt::WindowStates(state));
            exit(*s);
        }
        const std::unique_ptr<Start> s = start();
        QVERIFY(s);
        s->window.show();
        QTRY_COMPARE(s->window.windowState() & ~Qt::WindowActive, Qt::WindowStates(state));
        s->window.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(DesktopPlace::framed(&s->window) && s->window.windowState() == Qt::WindowNoState,
                                 DesktopPlace::WaitMs);
        QTRY_COMPARE(s->window.geometry().topLeft(), normal.topLeft());
        exit(*s);
    }
};

QTEST_MAIN(TestWindowPlaces)
#include "tst_windowplaces.moc"
