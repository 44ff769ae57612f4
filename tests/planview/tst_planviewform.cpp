#include "configdatabase.h"
#include "drawingitem.h"
#include "indicatoritem.h"
#include "indicatorsetupform.h"
#include "indicatorstore.h"
#include "internalmovetreewidget.h"
#include "messageboxrecorder.h"
#include "plansite.h"
#include "planviewform.h"
#include "planviewport.h"
#include "planviewtreetoolboxform.h"
#include "planviewwindows.h"
#include "treedrop.h"
#include "viewtreestore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

// The plan-view windows on the fixture site: the status of the indicators from the presets the
// bus reports, views and their framing, indicator editing, the view tree, drawings, the set-up
// dialog and the jump of a macro.
class TestPlanViewForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlanSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<PlanViewWindows> m_windows;
    QHash<int, int> m_presets;
    QList<int> m_asked;
    QStringList m_monitor;
    QStringList m_opened;
    bool m_locked = false;
    QString m_chosenFile;
    std::optional<QColor> m_chosenColour;
    int m_indicatorReloads = 0;
    QWidget *m_presetsOver = nullptr;

    PlanViewForm *form() const { return m_windows->planView(); }
    PlanViewTreeToolBoxForm *tree() const { return m_windows->treeWindow(); }
    IndicatorItem *indicator(int index) const { return form()->indicator(index); }
    void answer(QMessageBox::StandardButton button)
    {
        m_boxes.reset();
        m_boxes = std::make_unique<MessageBoxRecorder>(button);
    }

    static QPointF expectedPos(PlanViewForm *f, double fx, double fy)
    {
        const QRectF r = f->pictureRect();
        return {r.left() + fx * r.width(), r.top() + fy * r.height()};
    }
    // Where an indicator is, in the viewport's own coordinates (a little inside its corner).
    static QPoint pointOf(PlanViewForm *f, IndicatorItem *item)
    {
        return f->viewport()->mapFromScene(item->pos() + QPointF(3, 3));
    }
    // A right press at point of the viewport and a pick from the pop-up menu it opens.
    static void rightClickAndPick(PlanViewForm *f, const QPoint &point, QMenu *menu, const QString &action)
    {
        QWidget *vp = f->viewport()->viewport();
        QTest::mousePress(vp, Qt::RightButton, {}, point);
        QTRY_VERIFY(menu->isVisible());
        QAction *picked = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == action)
                picked = a;
        QVERIFY2(picked && picked->isEnabled(), qPrintable(action));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
        QTRY_VERIFY(!menu->isVisible());
        QTest::mouseRelease(vp, Qt::RightButton, {}, point);
    }
    static int drawingItems(PlanViewForm *f)
    {
        int count = 0;
        for (QGraphicsItem *item : f->viewport()->scene()->items())
            count += dynamic_cast<DrawingItem *>(item) ? 1 : 0;
        return count;
    }
    static void screenshot(QWidget *w, const QString &name)
    {
        const QString dir = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name);
    }

private slots:
    void init()
    {
        m_site = std::make_unique<PlanSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        answer(QMessageBox::Ok);
        m_presets = {{2, 1}};
        m_asked.clear();
        m_monitor.clear();
        m_opened.clear();
        m_locked = false;
        m_chosenFile.clear();
        m_chosenColour.reset();
        m_indicatorReloads = 0;
        m_presetsOver = nullptr;
        PlanViewServices s;
        s.areaPreset = [this](int area) { return m_presets.value(area); };
        s.askCurrentPreset = [this](int area) { m_asked << area; };
        s.isIndicatorArea = [](int area) { return area == 2; };
        s.getIndicatorChanges = [this] { ++m_indicatorReloads; };
        s.locked = [this] { return m_locked; };
        s.showFloatingPresets = [this](int area, qint64 id, const QPoint &, QWidget *over) {
            m_presetsOver = over;
            m_opened << QStringLiteral("presets %1 %2").arg(area).arg(id);
        };
        s.showLightLevels = [this](int area) { m_opened << QStringLiteral("levels %1").arg(area); };
        s.monitor = [this](const QString &origin, const QString &comment) {
            m_monitor << origin + QLatin1Char('|') + comment;
        };
        s.chooseFile = [this](QWidget *, const QString &, const QString &) { return m_chosenFile; };
        s.chooseColour = [this](QWidget *, const QColor &, QColor *chosen) {
            if (m_chosenColour)
                *chosen = *m_chosenColour;
            return m_chosenColour.has_value();
        };
        m_windows = std::make_unique<PlanViewWindows>(std::move(s), nullptr);
    }
    void cleanup()
    {
        m_windows.reset();
        m_boxes.reset();
        m_site.reset();
    }

    void statusFollowsTheBus()
    {
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(tree()->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Plan View"));
        QCOMPARE(f->frameCaption(), QStringLiteral("Site"));
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Level 1.png"));
        QCOMPARE(f->indicatorIndexes(), (QList<int>{1, 2, 3}));
        QCOMPARE(f->sizeIndex(), 2);
        QVERIFY(f->menuAction(QStringLiteral("IndicatorSizeMenuItem2"))->isChecked());
        QCOMPARE(indicator(1)->markerSize(), 10.0);
        // The view frames the whole drawing across the viewport, half its height.
        const QSizeF vp = f->viewportSize();
        QCOMPARE(f->pictureRect(), QRectF(0, 0.25 * vp.height(), vp.width(), 0.5 * vp.height()));
        QCOMPARE(indicator(2)->pos(), expectedPos(f, 0.5, 0.5));
        // Area 2 was heard in preset 1 (mapped): both its indicators are green circles.
        for (int i : {1, 2}) {
            QCOMPARE(indicator(i)->form(), IndicatorItem::Form::Circle);
            QCOMPARE(indicator(i)->colour(), QColor(Qt::green));
        }
        QCOMPARE(indicator(1)->toolTip(), QStringLiteral("Area Hall in Preset Bright"));
        // Area 5 has not been heard: it is asked for, and its new indicator stays a red square.
        QVERIFY(m_asked.contains(5));
        QCOMPARE(indicator(3)->form(), IndicatorItem::Form::Square);
        QCOMPARE(indicator(3)->colour(), QColor(Qt::red));
        QCOMPARE(indicator(3)->toolTip(), QStringLiteral("Indicator 3"));
        screenshot(f, QStringLiteral("planview.png"));
        screenshot(tree(), QStringLiteral("planviewtree.png"));

        // Preset 2 has no mapping: the default pass, a square in the default colour.
        m_presets[2] = 2;
        m_windows->presetHeard(2, 2);
        QCOMPARE(indicator(1)->form(), IndicatorItem::Form::Square);
        QCOMPARE(indicator(1)->colour(), QColor(Qt::blue));
        QCOMPARE(indicator(2)->toolTip(), QStringLiteral("Area Hall Preset 2 (no colour mapped for this)"));
        // Preset 3 maps an icon: shown at its own size instead of the marker.
        m_windows->presetHeard(2, 3);
        QVERIFY(indicator(1)->showsIcon());
        QCOMPARE(indicator(1)->boundingRect().size(), QSizeF(12, 12));
        // Back to an unmapped preset: the stale icon goes and the marker shows again.
        m_windows->presetHeard(2, 2);
        QVERIFY(!indicator(1)->showsIcon());
        QCOMPARE(indicator(1)->colour(), QColor(Qt::blue));
        // A recall of every area refreshes from the current presets.
        m_presets[2] = 1;
        m_windows->presetHeard(0, 1);
        QCOMPARE(indicator(2)->colour(), QColor(Qt::green));
        // A hidden plan view is left alone.
        f->hide();
        m_windows->presetHeard(2, 2);
        QCOMPARE(indicator(2)->colour(), QColor(Qt::green));
    }

    void framingSurvivesAResize()
    {
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QSizeF vp = f->viewportSize();
        f->zoomToBand(QRectF(vp.width() / 4, vp.height() / 4, vp.width() / 4, vp.height() / 8));
        const PictureGeometry::Stored zoomed = PictureGeometry::store(f->pictureRect(), vp);
        QVERIFY(zoomed.width > 1.9);
        // Indicators follow the zoom.
        QCOMPARE(indicator(1)->pos(), expectedPos(f, 0.1, 0.2));
        f->IndicatorSizeMenuItem_Click(1);
        tree()->SaveView_Click();
        const auto stored = ViewTreeStore(ConfigDatabase::db()).view(1);
        QCOMPARE(stored->iconsize, 1);
        QVERIFY(qAbs(stored->framing.width - zoomed.width) < 1e-9);

        // Another view and back: the same framing.
        QVERIFY(tree()->navigate(2));
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Level 2.png"));
        QVERIFY(tree()->navigate(1));
        QCOMPARE(f->sizeIndex(), 1);
        QVERIFY(qAbs(PictureGeometry::store(f->pictureRect(), f->viewportSize()).left - zoomed.left) < 1e-9);
        // A resize shows the same part of the drawing in the new viewport, found by the view's number
        // even after its label changed.
        QVERIFY(ViewTreeStore(ConfigDatabase::db()).rename(1, QStringLiteral("Renamed")));
        f->resize(f->width() + 200, f->height() + 100);
        QTRY_VERIFY(f->viewportSize() != vp);
        const PictureGeometry::Stored after = PictureGeometry::store(f->pictureRect(), f->viewportSize());
        QVERIFY(qAbs(after.left - zoomed.left) < 1e-9 && qAbs(after.height - zoomed.height) < 1e-9);
        QTRY_COMPARE(indicator(2)->pos(), expectedPos(f, 0.5, 0.5));
        // Zoom to extents fits the wide drawing across the viewport.
        f->ZoomtoExtentsMenuItem_Click();
        QCOMPARE(f->pictureRect().width(), f->viewportSize().width());
        QVERIFY(!f->isFaded());
        f->setFaded(true);
        QVERIFY(f->isFaded() && f->menuAction(QStringLiteral("FadedDrawingMenuItem"))->isChecked());
        screenshot(f, QStringLiteral("planview-faded.png"));
    }

    void editingIndicators()
    {
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const qint64 level1 = m_site->level1();
        IndicatorStore store(ConfigDatabase::db());
        QVERIFY(f->menuAction(QStringLiteral("AddNewIndicatorMenuItem"))->isEnabled());
        // A new indicator: the first free index, red, at the viewport's corner, not stored yet.
        f->AddNewIndicator();
        QCOMPARE(f->SelectedIndicatorIndex, 4);
        QCOMPARE(indicator(4)->pos(), QPointF(0, 0));
        QCOMPARE(indicator(4)->markerSize(), 10.0);
        QVERIFY(!store.indicator(level1, 4));
        QTRY_VERIFY(!indicator(4)->isVisible());
        QTRY_VERIFY(indicator(4)->isVisible());
        // The arrow keys move it 10 twips, 100 with Shift, and store it.
        f->pressIndicator(4, Qt::LeftButton, {});
        QTest::keyClick(f->viewport(), Qt::Key_Right);
        QTest::keyClick(f->viewport(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(indicator(4)->pos(), QPointF(10.0 / 15, 100.0 / 15));
        const auto saved = store.indicator(level1, 4);
        QVERIFY(saved);
        QCOMPARE(saved->area, 0);
        const QRectF picture = f->pictureRect();
        QCOMPARE(saved->left, (10.0 / 15 - picture.left()) / picture.width());
        QCOMPARE(saved->top, (100.0 / 15 - picture.top()) / picture.height());
        // Dragging on the drawing stores the corner where it is dropped.
        const QPoint target = f->viewport()->mapFromScene(expectedPos(f, 0.75, 0.25));
        QTest::mousePress(f->viewport()->viewport(), Qt::LeftButton, {},
                          f->viewport()->mapFromScene(indicator(3)->pos() + QPointF(2, 2)));
        QTest::mouseMove(f->viewport()->viewport(), target);
        QTest::mouseRelease(f->viewport()->viewport(), Qt::LeftButton, {}, target);
        QVERIFY(qAbs(store.indicator(level1, 3)->left - 0.75) < 0.01);

        // Copy area 2's indicator from its pop-up menu; paste it at the point right-clicked on the
        // drawing: index one above the highest.
        rightClickAndPick(f, pointOf(f, indicator(1)), f->indicatorMenu(), QStringLiteral("CopyIcon"));
        QCOMPARE(f->menuAction(QStringLiteral("PasteIcon"))->text(), QStringLiteral("Paste Area 2"));
        rightClickAndPick(f, f->viewport()->mapFromScene(expectedPos(f, 0.25, 0.75)), f->drawingMenu(),
                          QStringLiteral("PasteIcon"));
        const auto pasted = store.indicator(level1, 5);
        QVERIFY(pasted);
        QCOMPARE(pasted->area, 2);
        QVERIFY(qAbs(pasted->top - 0.75) < 0.01);
        QVERIFY(indicator(5));
        QCOMPARE(indicator(5)->colour(), QColor(Qt::green));
        QCOMPARE(indicator(5)->markerSize(), indicator(1)->markerSize());

        // Delete takes its channel rows with it.
        QVERIFY(PlanSite::exec(
            QStringLiteral("INSERT INTO PlanIndicatorChannels (PlanIndicator_ID, Channel) VALUES (?, 1)"),
            {pasted->id}));
        rightClickAndPick(f, pointOf(f, indicator(5)), f->indicatorMenu(), QStringLiteral("DeleteIcon"));
        QVERIFY(!indicator(5));
        QVERIFY(!store.indicator(level1, 5));
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM PlanIndicatorChannels")).toInt(), 0);
        f->GetIndicators();
        QVERIFY(!indicator(5));

        // The copy belongs to its drawing: after another drawing is shown, Paste adds nothing.
        QVERIFY(tree()->navigate(2));
        QVERIFY(!f->hasCopy());
        f->PasteIcon_Click();
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM PlanIndicators")).toInt(), 4);

        // The indicator commands.
        QVERIFY(tree()->navigate(1));
        f->SelectedIndicatorIndex = 1;
        f->PresetsIcon_Click();
        f->LightLevelsIcon_Click();
        // Indicator 3's area has no preset mapping: the preset window is asked with no area.
        f->SelectedIndicatorIndex = 3;
        f->PresetsIcon_Click();
        QCOMPARE(m_opened, (QStringList{QStringLiteral("presets 2 %1").arg(store.indicator(level1, 1)->id),
                                        QStringLiteral("levels 2"),
                                        QStringLiteral("presets 0 %1").arg(store.indicator(level1, 3)->id)}));
        // The refusal for an indicator without an area opens over the plan view.
        QCOMPARE(m_presetsOver, f);

        // Locked: no adding, a press neither selects nor drags.
        m_locked = true;
        f->hide();
        f->show();
        QVERIFY(!f->menuAction(QStringLiteral("AddNewIndicatorMenuItem"))->isEnabled());
        const QPointF before = indicator(2)->pos();
        QTest::mousePress(f->viewport()->viewport(), Qt::LeftButton, {},
                          f->viewport()->mapFromScene(before + QPointF(2, 2)));
        QTest::mouseMove(f->viewport()->viewport(), target);
        QTest::mouseRelease(f->viewport()->viewport(), Qt::LeftButton, {}, target);
        QCOMPARE(indicator(2)->pos(), before);
        f->SelectedIndicatorIndex = 0;
        f->pressIndicator(2, Qt::RightButton, {});
        QCOMPARE(f->SelectedIndicatorIndex, 0);
    }

    void clicksAndDrags_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("moves");
        QTest::newRow("a click") << "click" << false;
        QTest::newRow("a double click opens the presets") << "double click" << false;
        QTest::newRow("a move within the drag distance") << "nudge" << false;
        QTest::newRow("a drag onto the drawing") << "drag" << true;
        QTest::newRow("a drag released over another indicator") << "onto another" << false;
    }

    void clicksAndDrags()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, moves);
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        IndicatorStore store(ConfigDatabase::db());
        const auto before = store.indicator(m_site->level1(), 1);
        const QPointF shown = indicator(1)->pos();
        QWidget *vp = f->viewport()->viewport();
        const QPoint start = pointOf(f, indicator(1));
        QPoint end = start;
        if (gesture == QStringLiteral("nudge"))
            end += QPoint(QApplication::startDragDistance() - 1, 0);
        else if (gesture == QStringLiteral("drag"))
            end = f->viewport()->mapFromScene(expectedPos(f, 0.3, 0.7));
        else if (gesture == QStringLiteral("onto another"))
            end = pointOf(f, indicator(2));
        if (gesture == QStringLiteral("double click")) {
            QTest::mouseDClick(vp, Qt::LeftButton, {}, start);
            QCOMPARE(m_opened.size(), 1);
        } else {
            QTest::mousePress(vp, Qt::LeftButton, {}, start);
            QTest::mouseMove(vp, end);
            QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
        }
        const auto after = store.indicator(m_site->level1(), 1);
        if (moves) {
            QCOMPARE(indicator(1)->pos(), f->viewport()->mapToScene(end));
            QVERIFY(qAbs(after->left - 0.3) < 0.01 && qAbs(after->top - 0.7) < 0.01);
        } else {
            QCOMPARE(indicator(1)->pos(), shown);
            QCOMPARE(after->left, before->left);
            QCOMPARE(after->top, before->top);
        }
    }

    void drawingsLoadedInARow_data()
    {
        QTest::addColumn<QStringList>("drawings");
        QTest::newRow("the metafile last") << QStringList{"Level 2.png", "Plan.svg", "Ground Floor.wmf"};
        QTest::newRow("the metafile first") << QStringList{"Ground Floor.wmf", "Plan.svg", "Level 2.png"};
        QTest::newRow("the metafile between") << QStringList{"Plan.svg", "Ground Floor.wmf", "Level 2.png"};
    }

    void drawingsLoadedInARow()
    {
        QFETCH(QStringList, drawings);
        // Every metafile is converted afresh.
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
             QStringLiteral("/Vantorel/wmf"))
            .removeRecursively();
        QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                                   {QStringLiteral(FIXTURE_DIR "/make-plan-wmf.py"),
                                    m_site->path(QStringLiteral("Planview Drawings/Ground Floor.wmf"))}),
                 0);
        QFile svg(m_site->path(QStringLiteral("Planview Drawings/Plan.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"150\">"
            "<rect x=\"5\" y=\"5\" width=\"290\" height=\"140\" fill=\"none\" stroke=\"black\"/></svg>");
        svg.close();
        for (int i = 0; i < 3; ++i)
            QVERIFY(PlanSite::exec(
                QStringLiteral(
                    "INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder, WMFFile, \"Left\", "
                    "Width, Top, Height, iconsize) VALUES (?, ?, 1, ?, ?, 0, 1, 0, 1, 1)"),
                {10 + i, QStringLiteral("View %1").arg(i), 10 + i, drawings.at(i)}));
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        tree()->BuildViewTree();
        for (int i = 0; i < 3; ++i) {
            const QString shownBefore = f->CurrentDrawingFile();
            QVERIFY(tree()->navigate(10 + i));
            // A metafile converts in the background: nothing changes until it is ready.
            if (drawings.at(i).endsWith(QStringLiteral(".wmf")))
                QCOMPARE(f->CurrentDrawingFile(), shownBefore);
            else
                QCOMPARE(f->CurrentDrawingFile(), drawings.at(i));
            // The bus goes on meanwhile, on the drawing shown.
            m_windows->presetHeard(2, 1 + i % 2);
            QCoreApplication::processEvents();
            QCOMPARE(drawingItems(f), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f->CurrentDrawingFile(), drawings.last(), 30000);
        QTRY_COMPARE(f->frameCaption(), QStringLiteral("View 2"));
        QCOMPARE(f->currentView(), 12);
        QCOMPARE(drawingItems(f), 1);
        QCOMPARE(f->pictureRect().size(), f->viewportSize());
    }

    void viewTreeEditing()
    {
        m_windows->showPlanView();
        PlanViewTreeToolBoxForm *t = tree();
        ViewTreeStore store(ConfigDatabase::db());
        QCOMPARE(t->tree()->topLevelItemCount(), 1);
        QCOMPARE(t->nodeFor(2)->parent(), t->nodeFor(1));
        // Add New under Site: "New View" with the parent's drawing, its name ready to be typed.
        t->selectNode(t->nodeFor(1));
        t->AddNew_Click();
        const qint64 added = t->selectedView();
        QVERIFY(added > 2);
        QCOMPARE(store.view(added)->drawing, QStringLiteral("Level 1.png"));
        QCOMPARE(t->nodeFor(added)->parent(), t->nodeFor(1));
        // Names: letters, digits and blanks, not starting with a number.
        t->nodeFor(added)->setText(0, QStringLiteral("2nd floor"));
        QCOMPARE(m_boxes->texts().size(), 1);
        QCOMPARE(t->nodeFor(added)->text(0), QStringLiteral("New View"));
        QCOMPARE(store.view(added)->label, QStringLiteral("New View"));
        t->nodeFor(added)->setText(0, QStringLiteral("Floor 2"));
        QCOMPARE(store.view(added)->label, QStringLiteral("Floor 2"));

        // Drops: into its own subtree is refused; onto a sibling moves it there.
        t->moveView(t->nodeFor(1), t->nodeFor(2));
        QCOMPARE(store.view(1)->childOf, 0);
        // A view dragged onto another is dropped there; a drag from another tree is refused.
        QTest::mouseClick(t->tree()->viewport(), Qt::LeftButton, {},
                          t->tree()->visualItemRect(t->nodeFor(added)).center());
        QCOMPARE(t->selectedView(), added);
        TreeDrop::drop(t->tree(), TreeDrop::dragData(t->tree(), t->nodeFor(added)), t->nodeFor(2));
        QTRY_COMPARE(store.view(added)->childOf, 2);
        QCOMPARE(t->nodeFor(added)->parent(), t->nodeFor(2));
        QVERIFY(t->nodeFor(1)->isExpanded());
        InternalMoveTreeWidget other;
        auto *stranger = new QTreeWidgetItem(&other, QStringList{QStringLiteral("Elsewhere")});
        t->tree()->setCurrentItem(t->nodeFor(added));
        TreeDrop::drop(t->tree(), TreeDrop::dragData(&other, stranger), t->nodeFor(1));
        QCoreApplication::processEvents();
        QCOMPARE(store.view(added)->childOf, 2);

        // Delete asks first; No changes nothing.
        answer(QMessageBox::No);
        t->selectNode(t->nodeFor(2));
        t->Delete_Click();
        QVERIFY(store.view(2) && store.view(added));
        QVERIFY(m_boxes->texts().first().startsWith(QStringLiteral("You about to delete this View")));
        QCOMPARE(m_boxes->shown().first().title, QStringLiteral("Planview - delete this View"));
        answer(QMessageBox::Yes);
        t->Delete_Click();
        QVERIFY(!store.view(2) && !store.view(added));
        QVERIFY(!t->nodeFor(2));
        QVERIFY(store.view(1));

        // Deleting the top view asks under its own caption.
        answer(QMessageBox::No);
        t->selectNode(t->nodeFor(1));
        t->Delete_Click();
        QCOMPARE(m_boxes->shown().first().title,
                 QStringLiteral("Planview - delete all Planview Information!"));
        QVERIFY(store.view(1));

        // "Close All" keeps the root open.
        t->selectNode(t->nodeFor(1));
        t->AddNew_Click();
        t->UnExpandAllButton_Click();
        QVERIFY(t->nodeFor(1)->isExpanded());
    }

    void drawings()
    {
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // A Windows metafile, converted by wmf2svg.
        const QString wmf = m_site->path(QStringLiteral("Planview Drawings/Ground Floor.wmf"));
        QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                                   {QStringLiteral(FIXTURE_DIR "/make-plan-wmf.py"), wmf}),
                 0);
        QVERIFY(PlanSite::exec(
            QStringLiteral("UPDATE TreeView SET WMFFile = 'Ground Floor.wmf' WHERE TreeView_ID = 2")));
        QVERIFY(tree()->navigate(2));
        QTRY_COMPARE_WITH_TIMEOUT(f->CurrentDrawingFile(), QStringLiteral("Ground Floor.wmf"), 30000);
        QCOMPARE(f->frameCaption(), QStringLiteral("Upper"));
        screenshot(f, QStringLiteral("planview-wmf.png"));

        // A drawing that is missing: reported, and the window keeps what it showed.
        QVERIFY(
            PlanSite::exec(QStringLiteral("UPDATE TreeView SET WMFFile = 'Gone.png' WHERE TreeView_ID = 1")));
        QVERIFY(!f->openView(1, QStringLiteral("Site")));
        QCOMPARE(m_boxes->texts().last(),
                 QStringLiteral(
                     "The file \"Gone.png\" could not be found. Perhaps it has been renamed or moved?"));
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Ground Floor.wmf"));
        QCOMPARE(f->frameCaption(), QStringLiteral("Upper"));
        QVERIFY(m_monitor.last().startsWith(QStringLiteral("ERROR ***|")));

        // Load Different Picture: copied into the folder, stored by its name, relative to it.
        const QString outside = m_site->path(QStringLiteral("Level 1.png"));
        QVERIFY(PlanSite::writePicture(outside, 300, 300, Qt::red));
        m_chosenFile = outside;
        // A different file of the same name is already there: asked first; No keeps everything.
        answer(QMessageBox::No);
        tree()->selectNode(tree()->nodeFor(2));
        tree()->LoadDifferentPicture_Click();
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Question);
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Ground Floor.wmf"));
        answer(QMessageBox::Yes);
        tree()->LoadDifferentPicture_Click();
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Level 1.png"));
        QCOMPARE(ViewTreeStore(ConfigDatabase::db()).view(2)->drawing, QStringLiteral("Level 1.png"));
        QCOMPARE(QImage(m_site->path(QStringLiteral("Planview Drawings/Level 1.png"))).size(),
                 QSize(300, 300));
        // The indicators stored for that drawing appear on it.
        QCOMPARE(f->indicatorIndexes(), (QList<int>{1, 2, 3}));
        // A file that is no picture changes nothing.
        const QString text = m_site->path(QStringLiteral("notes.png"));
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture");
        notes.close();
        m_chosenFile = text;
        tree()->LoadDifferentPicture_Click();
        QVERIFY(!QFile::exists(m_site->path(QStringLiteral("Planview Drawings/notes.png"))));
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Level 1.png"));
    }

    void setupDialog()
    {
        PlanViewForm *f = m_windows->showPlanView();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const qint64 level1 = m_site->level1();
        IndicatorStore store(ConfigDatabase::db());
        f->SelectedIndicatorIndex = 1;
        f->SetupIcon_Click();
        IndicatorSetupForm *d = f->setupForm();
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Indicator Setup"));
        QCOMPARE(d->AreaCombo->currentIndex(), 2);
        QCOMPARE(d->AreaCombo->currentText(), QStringLiteral("2 Hall"));
        QCOMPARE(d->PresetCombo->itemText(0), QStringLiteral("Bright"));
        QCOMPARE(d->IndicatorFlexGrid->rowCount(), 2);
        QCOMPARE(d->IndicatorFlexGrid->item(0, 1)->text(), QStringLiteral("1 Bright"));
        QCOMPARE(d->DefaultColourLabel->palette().color(QPalette::Window), QColor(Qt::blue));
        QVERIFY(!d->isWide());
        d->toggleWidth();
        QVERIFY(d->isWide());
        QCOMPARE(d->AdvancedButton->text(), QStringLiteral("<< Basic"));
        screenshot(d, QStringLiteral("indicatorsetup.png"));

        // Enter without a preset chosen is refused.
        d->enter();
        QCOMPARE(m_boxes->texts().last(), IndicatorSetupForm::SelectFirst);
        // Cancel in the colour dialog keeps the colour; a chosen colour is entered for preset 2.
        const QColor before = d->ColourLabel->palette().color(QPalette::Window);
        d->chooseColour();
        QCOMPARE(d->ColourLabel->palette().color(QPalette::Window), before);
        m_chosenColour = QColor(Qt::magenta);
        d->chooseColour();
        d->PresetCombo->setCurrentIndex(1);
        d->enter();
        QCOMPARE(d->IndicatorFlexGrid->rowCount(), 3);
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT Colour FROM PlanPresetColours WHERE Preset = 2"))
                     .toLongLong(),
                 0xFF00FF);
        QVERIFY(m_indicatorReloads > 0);
        // Delete on the grid removes that mapping.
        d->IndicatorFlexGrid->setFocus();
        d->IndicatorFlexGrid->setCurrentCell(1, 0);
        QTest::keyClick(d->IndicatorFlexGrid, Qt::Key_Delete);
        QCOMPARE(d->IndicatorFlexGrid->rowCount(), 2);
        // Cancelled default colour stores nothing.
        m_chosenColour.reset();
        d->chooseDefaultColour();
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT DefaultColour FROM PlanAreaColours")).toLongLong(),
                 0xFF0000);

        // Channels: ticking switching ticks the channel; unticking the channel clears both.
        const qint64 key = d->indicatorKey();
        QCOMPARE(key, store.indicator(level1, 1)->id);
        d->SwitchingListbox->item(3)->setCheckState(Qt::Checked);
        QCOMPARE(d->ChannelListBox->item(3)->checkState(), Qt::Checked);
        QCOMPARE(
            PlanSite::value(QStringLiteral("SELECT Switching FROM PlanIndicatorChannels WHERE Channel = 4"))
                .toInt(),
            1);
        d->ChannelListBox->item(3)->setCheckState(Qt::Unchecked);
        QCOMPARE(d->SwitchingListbox->item(3)->checkState(), Qt::Unchecked);
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM PlanIndicatorChannels")).toInt(), 0);

        // Another area binds the indicator at once; the grid shows that area's mappings (none).
        d->chooseArea(5);
        QCOMPARE(store.indicator(level1, 1)->area, 5);
        QCOMPARE(d->IndicatorFlexGrid->rowCount(), 0);
        QCOMPARE(d->ChannelListBox->item(0)->text(), QStringLiteral("Channel 1"));
        d->close();

        // An indicator whose area maps nothing opens with no area chosen.
        f->SelectedIndicatorIndex = 3;
        f->SetupIcon_Click();
        QCOMPARE(f->setupForm()->AreaCombo->currentIndex(), -1);
        QCOMPARE(f->setupForm()->PresetCombo->count(), 0);
        // The first preset entered for its area makes the area's colour row with the colour the
        // default swatch shows (red at first), which it keeps showing.
        d = f->setupForm();
        QCOMPARE(d->DefaultColourLabel->palette().color(QPalette::Window), QColor(Qt::red));
        d->chooseArea(5);
        d->PresetCombo->setCurrentIndex(0);
        QTest::mouseClick(d->enterbutton, Qt::LeftButton);
        QCOMPARE(d->IndicatorFlexGrid->rowCount(), 1);
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT DefaultColour FROM PlanAreaColours WHERE Area = 5"))
                     .toLongLong(),
                 0x0000FF);
        QCOMPARE(d->DefaultColourLabel->palette().color(QPalette::Window), QColor(Qt::red));

        // A message box of the plan view leaves the dialog open; another window closes it.
        QPointer<IndicatorSetupForm> open = d;
        d->activateWindow();
        QTRY_VERIFY(d->isActiveWindow());
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Vantorel"),
                                    QStringLiteral("A note"), QMessageBox::Ok, f);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        box->activateWindow();
        QTRY_VERIFY(box->isActiveWindow());
        QVERIFY(open);
        box->close();
        d->activateWindow();
        QTRY_VERIFY(d->isActiveWindow());
        tree()->activateWindow();
        QTRY_VERIFY(!open);
    }

    void jumpFromAMacro()
    {
        // The plan view is closed: the jump opens both windows and the view, and says so.
        m_windows->NavigatePlanView(2);
        PlanViewForm *f = m_windows->planView();
        QVERIFY(f && f->isVisible() && tree()->isVisible());
        QCOMPARE(f->currentView(), 2);
        QCOMPARE(tree()->selectedView(), 2);
        QCOMPARE(f->CurrentDrawingFile(), QStringLiteral("Level 2.png"));
        QCOMPARE(m_monitor, QStringList{QStringLiteral("Planview|Planview Navigates!")});
        // A view that is gone leaves the plan view as it is.
        m_windows->NavigatePlanView(404);
        QCOMPARE(f->currentView(), 2);
        QVERIFY(m_monitor.last().startsWith(QStringLiteral("Warning **|")));
        // Closing either window closes the other, and the plan view keeps its place for next time.
        tree()->close();
        QTRY_VERIFY(!m_windows->planView());
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        QVERIFY(store.contains(QStringLiteral("Client/PlanviewWidth")));
    }
};

QTEST_MAIN(TestPlanViewForm)
#include "tst_planviewform.moc"
