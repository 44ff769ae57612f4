#include "configdatabase.h"
#include "indicatorsetupstore.h"
#include "indicatorstatus.h"
#include "indicatorstore.h"
#include "picturegeometry.h"
#include "plansite.h"
#include "viewtreestore.h"
#include "wmfconverter.h"

#include <QFile>
#include <QProcess>

#include <QSignalSpy>
#include <QTest>

// The plan view's engine without windows: zoom and framing, the indicator store, the status
// pass, the view tree and the set-up store, on the fixture site.
class TestPlanViewStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlanSite> m_site;

    static QList<qint64> ids(const QList<ViewTreeStore::View> &views)
    {
        QList<qint64> out;
        for (const auto &v : views)
            out << v.id;
        return out;
    }

private slots:
    void init()
    {
        m_site = std::make_unique<PlanSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanup() { m_site.reset(); }

    void zoomToBand_data()
    {
        QTest::addColumn<QRectF>("picture");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QRectF>("band");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<QRectF>("expected");
        // A band of 100 x 50 pixels in a viewport 400 wide: four times larger, its centre in the middle.
        QTest::newRow("wide band") << QRectF(0, 0, 400, 300) << QSizeF(400, 300) << QRectF(100, 50, 100, 50)
                                   << true << QRectF(200 - 4 * 150, 150 - 4 * 75, 1600, 1200);
        // A square band is fitted by the viewport's height.
        QTest::newRow("square band") << QRectF(0, 0, 400, 300) << QSizeF(400, 300) << QRectF(0, 0, 100, 100)
                                     << true << QRectF(200 - 3 * 50, 150 - 3 * 50, 1200, 900);
        // Never larger than 245000 twips: the longer side stops there.
        QTest::newRow("capped") << QRectF(0, 0, 4000, 2000) << QSizeF(400, 300) << QRectF(0, 0, 10, 5) << true
                                << QRectF(200 - (PictureGeometry::MaxSide / 4000) * 5,
                                          150 - (PictureGeometry::MaxSide / 4000) * 2.5,
                                          PictureGeometry::MaxSide, PictureGeometry::MaxSide / 2);
        QTest::newRow("click") << QRectF(0, 0, 400, 300) << QSizeF(400, 300) << QRectF(10, 10, 0, 0) << false
                               << QRectF(0, 0, 400, 300);
        QTest::newRow("upwards") << QRectF(0, 0, 400, 300) << QSizeF(400, 300) << QRectF(100, 100, -50, -50)
                                 << false << QRectF(0, 0, 400, 300);
    }
    void zoomToBand()
    {
        QFETCH(QRectF, picture);
        QFETCH(QSizeF, viewport);
        QFETCH(QRectF, band);
        QFETCH(bool, zoomed);
        QFETCH(QRectF, expected);
        QCOMPARE(PictureGeometry::zoomToBand(picture, viewport, band), zoomed);
        QCOMPARE(picture, expected);
    }

    void zoomToExtentsAndStoredViews()
    {
        // A wide picture fills the width, whatever the viewport's shape.
        QCOMPARE(PictureGeometry::zoomToExtents({3, 2}, {1, 2}), QRectF(0, (2 - 2.0 / 3) / 2, 1, 2.0 / 3));
        QCOMPARE(PictureGeometry::zoomToExtents({3, 2}, {4, 1}), QRectF(0, (1 - 8.0 / 3) / 2, 4, 8.0 / 3));
        QCOMPARE(PictureGeometry::zoomToExtents({2, 2}, {4, 1}), QRectF(1.5, 0, 1, 1));
        // Fractions of the viewport: the same part of the drawing in a viewport of another size.
        const QRectF zoomed(-200, -100, 1600, 1200);
        const PictureGeometry::Stored stored = PictureGeometry::store(zoomed, {400, 300});
        QCOMPARE(PictureGeometry::apply(stored, {800, 600}), QRectF(-400, -200, 3200, 2400));
        QVERIFY(!PictureGeometry::Stored{}.isFramed());
    }

    void storedPositionsAndDrawingRows()
    {
        IndicatorStore store(ConfigDatabase::db());
        // A new drawing gets one row with its first indicator; later saves update that indicator.
        const qint64 drawing = store.savePosition(QStringLiteral("Level 2.png"), 1, -0.25, 1.5);
        QVERIFY(drawing != 0 && drawing != m_site->level1());
        QCOMPARE(store.savePosition(QStringLiteral("Level 2.png"), 1, 0.3, 0.4), drawing);
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM WMFFiles")).toInt(), 2);
        QCOMPARE(store.indicators(drawing).size(), 1);
        QCOMPARE(store.indicator(drawing, 1)->left, 0.3);
        QCOMPARE(
            PlanSite::value(QStringLiteral("SELECT WMFFile FROM WMFFiles WHERE WMFFile_ID = ?"), {drawing}),
            QVariant(QStringLiteral("Level 2.png")));
        // A row an older database wrote with a full path is found by its file name.
        QVERIFY(PlanSite::exec(QStringLiteral("INSERT INTO WMFFiles (WMFFile) VALUES (?)"),
                               {QStringLiteral("C:\\Vantorel\\Planview Drawings\\O'Brien's Wing.wmf")}));
        const qint64 legacy =
            PlanSite::value(QStringLiteral("SELECT MAX(WMFFile_ID) FROM WMFFiles")).toLongLong();
        QCOMPARE(store.drawingId(QStringLiteral("O'Brien's Wing.wmf")), legacy);
        QCOMPARE(store.drawingId(QStringLiteral("Unknown.png")), 0);
        QCOMPARE(store.areas(m_site->level1()), (QList<int>{2, 5}));
        QVERIFY(store.hasMapping(m_site->level1(), 2));
        QVERIFY(!store.hasMapping(m_site->level1(), 5));
    }

    void pasteAndDelete()
    {
        IndicatorStore store(ConfigDatabase::db());
        const qint64 level1 = m_site->level1();
        QCOMPARE(store.paste(level1, 2, 0.4, 0.4), 4);
        QCOMPARE(store.indicator(level1, 4)->area, 2);
        // The cap: a drawing whose highest index is the last takes no more.
        QVERIFY(PlanSite::exec(QStringLiteral("UPDATE PlanIndicators SET \"Index\" = ? WHERE \"Index\" = 4"),
                               {IndicatorStore::MaxIndex}));
        bool full = false;
        QCOMPARE(store.paste(level1, 2, 0.4, 0.4, &full), 0);
        QVERIFY(full);
        // Deleting an indicator deletes its channel rows with it, and nothing of the others.
        const qint64 first = store.indicator(level1, 1)->id;
        const qint64 second = store.indicator(level1, 2)->id;
        QVERIFY(PlanSite::exec(QStringLiteral("INSERT INTO PlanIndicatorChannels (PlanIndicator_ID, Channel) "
                                              "VALUES (?, 1), (?, 2), (?, 1)"),
                               {first, first, second}));
        QVERIFY(store.remove(level1, 1));
        QVERIFY(!store.indicator(level1, 1));
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM PlanIndicatorChannels")).toInt(), 1);
        // A failed write deletes nothing at all.
        QVERIFY(PlanSite::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON PlanIndicators "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(!store.remove(level1, 2));
        QVERIFY(store.lastError().contains(QStringLiteral("refused")));
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM PlanIndicatorChannels")).toInt(), 1);
    }

    void statusPasses()
    {
        IndicatorStatus status(ConfigDatabase::db());
        const qint64 level1 = m_site->level1();
        // Preset 2 is not mapped: the default pass, square in the default colour, names as numbers.
        auto looks = status.IndicatorChange(level1, 2, 2);
        QCOMPARE(looks.keys().size(), 2);
        QVERIFY(!looks.value(1).mapped);
        QCOMPARE(looks.value(1).colour, 0xFF0000);
        QCOMPARE(looks.value(2).toolTip, QStringLiteral("Area Hall Preset 2 (no colour mapped for this)"));
        // Preset 1 is mapped: both indicators of the area change together.
        looks = status.IndicatorChange(level1, 2, 1);
        QVERIFY(looks.value(1).mapped && looks.value(2).mapped);
        QCOMPARE(looks.value(2).colour, 0x00FF00);
        QVERIFY(looks.value(2).icon.isEmpty());
        QCOMPARE(looks.value(1).toolTip, QStringLiteral("Area Hall in Preset Bright"));
        // Preset 3 maps an icon.
        looks = status.IndicatorChange(level1, 2, 3);
        QCOMPARE(looks.value(1).icon, m_site->iconPath());
        // An area without a colour row, and another drawing, are left alone.
        QVERIFY(status.IndicatorChange(level1, 5, 1).isEmpty());
        QVERIFY(status.IndicatorChange(level1 + 100, 2, 1).isEmpty());
    }

    void viewTree()
    {
        ViewTreeStore store(ConfigDatabase::db());
        // Views 5 and 8 under the root; the children come in SortOrder.
        QVERIFY(PlanSite::exec(
            QStringLiteral("INSERT INTO TreeView (TreeView_ID, Label, ChildOf, SortOrder) "
                           "VALUES (5, 'Five', 1, 5), (8, 'Eight', 5, 8), (9, 'Lost', 77, 9)")));
        QCOMPARE(ids(store.children(1)), (QList<qint64>{2, 5}));
        // Dragging view 2 onto view 5 makes it 5's first child.
        QCOMPARE(store.move(2, 5), ViewTreeStore::Move::Moved);
        QCOMPARE(store.view(2)->childOf, 5);
        QCOMPARE(store.view(2)->sortOrder, 5);
        QCOMPARE(store.view(5)->sortOrder, 6);
        QCOMPARE(store.view(8)->sortOrder, 9);
        QCOMPARE(ids(store.children(5)), (QList<qint64>{2, 8}));
        // Refused: onto itself, into its own subtree, onto a view without a row.
        QCOMPARE(store.move(5, 5), ViewTreeStore::Move::Refused);
        QCOMPARE(store.move(1, 8), ViewTreeStore::Move::Refused);
        QCOMPARE(store.move(8, 404), ViewTreeStore::Move::Refused);
        QCOMPARE(store.view(8)->childOf, 5);

        // A new view takes its parent's drawing and framing and sorts after the others.
        const qint64 added = store.addChild(5);
        QVERIFY(added > 9);
        QCOMPARE(store.view(added)->label, QStringLiteral("New View"));
        QCOMPARE(store.view(added)->sortOrder, added);
        QCOMPARE(ids(store.children(5)).last(), added);
        QVERIFY(store.rename(added, QStringLiteral("Floor 2")));
        QCOMPARE(store.view(added)->label, QStringLiteral("Floor 2"));

        // Deleting a view deletes its subtree only: the orphan elsewhere stays.
        QCOMPARE(store.deleteSubtree(5), 4);
        QVERIFY(!store.view(2) && !store.view(8) && !store.view(added));
        QVERIFY(store.view(9));
        QVERIFY(store.view(1));

        // Saving keeps the stored size when none is ticked.
        QVERIFY(store.saveView(1, {-0.5, 2, -0.25, 1.5}, -1));
        QCOMPARE(store.view(1)->iconsize, 2);
        QCOMPARE(store.view(1)->framing.width, 2.0);
        QVERIFY(store.saveView(1, {0, 1, 0, 1}, 4));
        QCOMPARE(store.view(1)->iconsize, 4);
        // A view stored by an older database with a full path names its drawing by file name.
        QVERIFY(PlanSite::exec(QStringLiteral("UPDATE TreeView SET WMFFile = ? WHERE TreeView_ID = 1"),
                               {QStringLiteral("C:\\Old\\Planview Drawings\\Level 1.png")}));
        QCOMPARE(store.view(1)->drawing, QStringLiteral("Level 1.png"));
    }

    void firstView()
    {
        ViewTreeStore store(ConfigDatabase::db());
        QVERIFY(store.ensureFirstView());
        QCOMPARE(PlanSite::value(QStringLiteral("SELECT COUNT(*) FROM TreeView")).toInt(), 2);
        QVERIFY(PlanSite::exec(QStringLiteral("DELETE FROM TreeView")));
        QVERIFY(store.ensureFirstView());
        const QList<ViewTreeStore::View> top = store.children(0);
        QCOMPARE(top.size(), 1);
        QCOMPARE(top.first().label, QStringLiteral("Project"));
        QVERIFY(!top.first().framing.isFramed());
    }

    void metafiles()
    {
        const QString wmf = m_site->path(QStringLiteral("Planview Drawings/O'Brien's \"Wing\".wmf"));
        QCOMPARE(QProcess::execute(QStringLiteral("python3"),
                                   {QStringLiteral(FIXTURE_DIR "/make-plan-wmf.py"), wmf}),
                 0);
        // Converted in the background: finished comes from the event loop, never inside start.
        WmfConverter converter;
        QSignalSpy finished(&converter, &WmfConverter::finished);
        auto convert = [&](const QString &path) {
            finished.clear();
            converter.start(path);
            if (!finished.isEmpty())
                return QStringList{QStringLiteral("finished inside start")};
            if (!finished.wait(30000))
                return QStringList{QStringLiteral("no answer")};
            return QStringList{finished.first().at(1).toString(), finished.first().at(2).toString()};
        };
        QVERIFY(WmfConverter::cachedSvg(wmf).isEmpty());
        const QStringList first = convert(wmf);
        QCOMPARE(first.size(), 2);
        const QString svg = first.at(0);
        QVERIFY2(!svg.isEmpty(), qPrintable(first.at(1)));
        QCOMPARE(WmfConverter::cachedSvg(wmf), svg);
        QVERIFY(!svg.startsWith(m_site->path(QStringLiteral("Planview Drawings"))));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // A polyline is a line: wmf2svg's output gets no black fill.
        QVERIFY(text.contains("<polyline"));
        QVERIFY(text.contains("fill:none; stroke-width"));
        QVERIFY(text.contains(">Hall</text>"));
        // Converted once: a copy of the same drawing finds the cached one.
        const QString copy = m_site->path(QStringLiteral("copy.wmf"));
        QVERIFY(QFile::copy(wmf, copy));
        QCOMPARE(convert(copy).value(0), svg);
        // A converter that cannot run says so.
        WmfConverter::setProgram(m_site->path(QStringLiteral("no-such-wmf2svg")));
        QFile::remove(svg);
        const QStringList failed = convert(wmf);
        QVERIFY(failed.value(0).isEmpty());
        QVERIFY2(failed.value(1).contains(QStringLiteral("could not be started")),
                 qPrintable(failed.join('|')));
        WmfConverter::setProgram(QStringLiteral("wmf2svg"));
        QVERIFY(convert(m_site->path(QStringLiteral("missing.wmf"))).value(0).isEmpty());
    }

    void setupStore()
    {
        IndicatorSetupStore store(ConfigDatabase::db());
        const qint64 level1 = m_site->level1();
        // Entering for indicator 3 binds it to area 5 and creates the area's colour row with the
        // default colour given; black is stored as 1.
        QVERIFY(store.enter(level1, 3, 5, 4, 0, std::nullopt, 0x00FF00));
        QCOMPARE(store.mappings(level1, 3).size(), 1);
        QCOMPARE(store.mappings(level1, 3).first().colour, 1);
        QCOMPARE(*store.defaultColour(level1, 3), 0x00FF00);
        // A second entry edits the row; the icon stays unless a new one is chosen, and an area row
        // already there keeps its default colour.
        QVERIFY(store.enter(level1, 1, 2, 3, 0x0000FF, std::nullopt, 0x00FF00));
        QCOMPARE(*store.defaultColour(level1, 1), 0xFF0000);
        QCOMPARE(store.mappings(level1, 2).at(1).icon, m_site->iconPath());
        QCOMPARE(store.mappings(level1, 2).at(1).colour, 0x0000FF);
        // Deleting the last mapping keeps the area's row and its default colour.
        QVERIFY(store.deleteMapping(level1, 5, 4));
        QVERIFY(store.mappings(level1, 3).isEmpty());
        QVERIFY(store.defaultColour(level1, 3).has_value());
        QVERIFY(store.setDefaultColour(level1, 5, 0x123456));
        QCOMPARE(*store.defaultColour(level1, 3), 0x123456);
        QVERIFY(!store.setDefaultColour(level1, 7, 0x123456));

        // Channels: a switching tick ticks its channel; unticking the channel clears both.
        const qint64 key = IndicatorStore(ConfigDatabase::db()).indicator(level1, 1)->id;
        QVERIFY(store.tickSwitching(key, 4, true));
        QCOMPARE(store.channels(key).size(), 1);
        QVERIFY(store.channels(key).first().switching);
        QVERIFY(store.tickSwitching(key, 4, false));
        QVERIFY(!store.channels(key).first().switching);
        QVERIFY(store.tickChannel(key, 4, false));
        QVERIFY(store.channels(key).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlanViewStore)
#include "tst_planviewstore.moc"
