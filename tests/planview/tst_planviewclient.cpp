/*
 * Drives the whole client window end to end on a fresh configuration site, without the PlanSite
 * fixture's rows. It writes a picture and its database rows, opens the plan view from the menu,
 * and feeds preset packets through the bus decoder. It then changes the lock setting and fires a
 * macro's jump with the view closed. monitorLines counts how often a comment reached the monitor,
 * so the jump's message can be checked to appear exactly once.
 */
#include "buslink.h"
#include "configdatabase.h"
#include "configsite.h"
#include "inboxline.h"
#include "indicatoritem.h"
#include "macroruntime.h"
#include "mainmenus.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "monitormodel.h"
#include "plansite.h"
#include "planviewform.h"
#include "planviewtreetoolboxform.h"
#include "planviewwindows.h"
#include "receivedecoder.h"
#include "vantorel.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QAction>
#include <QDir>
#include <QTest>

// The plan view in the client: reached from the menu item and the toolbar key, coloured by what
// the bus decoder hears, governed by the plan-view lock, and opened by a macro's jump.
class TestPlanViewClient : public QObject
{
    Q_OBJECT

    static int monitorLines(Vantorel &window, const QString &comment)
    {
        // Counts rows whose command column equals the comment exactly; an empty monitor gives 0.
        int n = 0;
        const MonitorModel *model = window.monitor()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->text(r, MonitorModel::CommandColumn) == comment)
                ++n;
        return n;
    }

private slots:
    void planViewInTheClient()
    {
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        MessageBoxRecorder boxes;
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.show();
        QVERIFY(PlanSite::writePicture(site.path(QStringLiteral("Planview Drawings/Ground.png")), 300, 200));
        // View 1 "Project" is the root (ChildOf 0) and view 2 "Lobby" sits under it; both show
        // Ground.png, the picture written just above, but with different framing and icon size.
        QVERIFY(PlanSite::exec(
            QStringLiteral("INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder, WMFFile, "
                           "\"Left\", Width, Top, Height, iconsize) VALUES "
                           "(1, 'Project', 0, 1, 'Ground.png', 0, 1, 0, 1, 0), "
                           "(2, 'Lobby', 1, 2, 'Ground.png', -1, 3, -1, 3, 1)")));
        QVERIFY(PlanSite::exec(
            QStringLiteral("INSERT INTO WMFFiles (WMFFile_ID, WMFFile) VALUES (1, 'Ground.png')")));
        QVERIFY(
            PlanSite::exec(QStringLiteral("INSERT INTO PlanIndicators (WMFFile_ID, \"Index\", IndicatorLEFT, "
                                          "IndicatorTOP, Area) VALUES (1, 1, 0.5, 0.5, 2)")));
        // Area 2's colour row on drawing 1 has default 255; preset 3 below gets 65280. The bus
        // checks further down read these back as red for an unmapped preset and green for preset
        // 3.
        QVERIFY(
            PlanSite::exec(QStringLiteral("INSERT INTO PlanAreaColours (PlanAreaColour_ID, WMFFile_ID, Area, "
                                          "DefaultColour) VALUES (1, 1, 2, 255)")));
        QVERIFY(
            PlanSite::exec(QStringLiteral("INSERT INTO PlanPresetColours (PlanAreaColour_ID, Preset, Colour) "
                                          "VALUES (1, 3, 65280)")));
        // Called only after every insert, so it runs with the new rows in place.
        window.macroRuntime()->GetIndicatorChanges();

        // The menu item and the toolbar key open the plan view and its tree.
        QVERIFY(window.action(QStringLiteral("Plan"))->isEnabled());
        QVERIFY(window.mainMenus()->toolbarKey(QStringLiteral("PlanView"))->isEnabled());
        window.action(QStringLiteral("Plan"))->trigger();
        PlanViewWindows *plan = window.planViewWindows();
        PlanViewForm *f = plan->planView();
        QVERIFY(f && f->isVisible() && plan->treeWindow()->isVisible());
        QCOMPARE(f->frameCaption(), QStringLiteral("Project"));
        // The toolbar key with the plan view already open must reuse the same form, not open a
        // second one.
        window.mainMenus()->toolbarKey(QStringLiteral("PlanView"))->trigger();
        QCOMPARE(plan->planView(), f);

        // A recall heard on the bus colours the indicator.
        window.busLink()->decoder().decode(
            InboxLine::make(VelonPacket::text(VantorelModule::PresetPacket(2, 3)),
                            QDateTime::currentDateTime(), InboxLine::OriginComms));
        // Preset 3 has a mapping, so the indicator becomes a circle in the mapped colour.
        QCOMPARE(f->indicator(1)->form(), IndicatorItem::Form::Circle);
        QCOMPARE(f->indicator(1)->colour(), QColor(Qt::green));
        window.busLink()->decoder().decode(
            InboxLine::make(VelonPacket::text(VantorelModule::PresetPacket(2, 1)),
                            QDateTime::currentDateTime(), InboxLine::OriginComms));
        // Preset 1 has no mapping, so the indicator falls back to a square in the area's default
        // colour.
        QCOMPARE(f->indicator(1)->form(), IndicatorItem::Form::Square);
        QCOMPARE(f->indicator(1)->colour(), QColor(Qt::red));

        // "Lock Plan View" (on in a new site) governs editing as it changes.
        QVERIFY(window.settings().lockPlanview);
        QVERIFY(!f->menuAction(QStringLiteral("AddNewIndicatorMenuItem"))->isEnabled());
        window.settings().lockPlanview = false;
        // Hidden and shown again before the check, so the form picks up the changed setting when
        // it is shown.
        f->hide();
        f->show();
        QVERIFY(f->menuAction(QStringLiteral("AddNewIndicatorMenuItem"))->isEnabled());

        // A macro's jump, with the plan view closed: it opens on the view and says so.
        f->close();
        // Polled, since the closed form is not gone at once; planView() must be null before the
        // jump.
        QTRY_VERIFY(!plan->planView());
        // Emitted directly, as a running macro would, to reach the client's handler.
        emit window.macroRuntime()->planViewRequested(2);
        QVERIFY(plan->planView() && plan->planView()->isVisible());
        QCOMPARE(plan->planView()->currentView(), 2);
        QCOMPARE(plan->planView()->frameCaption(), QStringLiteral("Lobby"));
        QCOMPARE(plan->treeWindow()->selectedView(), 2);
        // Exactly one line: a second would mean the jump was handled twice.
        QCOMPARE(monitorLines(window, QStringLiteral("Planview Navigates!")), 1);

        // Ends the client with the program-code reason; the test passes only if the window reports
        // it has ended.
        window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
        QVERIFY(window.hasEnded());
    }
};

QTEST_MAIN(TestPlanViewClient)
#include "tst_planviewclient.moc"
