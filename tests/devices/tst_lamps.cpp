/*
 * Drives the lamp windows the way a user would, with clicks, typed keys and a right-click row
 * menu, and checks both what they show and what lands in the site database. QtTest calls init
 * before each test and cleanup after it, so every test starts on a fresh DevicesSite and no rows
 * carry over. The count helper reads the database, gridRows turns a two-column grid into "a|b"
 * strings, and rowMenu picks an entry from a row's context menu. Message boxes are read from the
 * site's recorder, or from a MessageBoxRecorder that answers Yes wherever a test deletes.
 */
#include "devicessite.h"
#include "lamppropertiesform.h"
#include "lampsonchannelsform.h"
#include "lampstore.h"
#include "lamptypeeditform.h"
#include "lamptypeform.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

// Lamp fitting types, lamps on channels and load curves: round trips through the windows and
// their store, with the inputs they refuse.
class TestLamps : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicesSite> m_site;

    // The table name is pasted into the SQL unquoted, so callers pass only the fixed table names
    // used here.
    int count(const QString &table) const
    {
        return m_site->value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Joins columns 0 and 1 of each row, top to bottom. It expects an item in both cells of every
    // row, so a grid with empty cells cannot be read this way.
    static QStringList gridRows(const QTableWidget *grid)
    {
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r)
            rows << grid->item(r, 0)->text() + QLatin1Char('|') + grid->item(r, 1)->text();
        return rows;
    }

    // Keys go where the focus is, as on a keyboard.
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    // A right click on the grid's row as the window system delivers it, then the menu entry with
    // that text chosen with the arrow keys and Enter. False when no menu offered the entry.
    static bool rowMenu(QTableWidget *grid, int row, const QString &entry)
    {
        // Aims at the centre of the row's first cell.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // The click below is sent to the window handle, which takes window coordinates, so the
        // viewport point is mapped to the top-level window.
        const QPoint at = grid->viewport()->mapTo(grid->window(), cell.center());
        bool chosen = false;
        QTimer menuUp; // fires inside the menu's own event loop
        menuUp.setSingleShot(true);
        // The right click opens the menu in its own modal loop, which does not return until the
        // menu closes. This handler is what answers that menu from inside the loop.
        connect(&menuUp, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Steps down one entry at a time, at most once per action, and stops as soon as the
            // highlighted action has the wanted text. An absent entry therefore ends the loop
            // instead of cycling forever.
            for (int i = 0; i < menu->actions().size() && !chosen; ++i) {
                QTest::keyClick(menu, Qt::Key_Down);
                chosen = menu->activeAction() && menu->activeAction()->text() == entry;
            }
            // Return triggers the chosen action. Escape closes the menu without acting, so the
            // click returns either way.
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        // A 0 ms timer is started before the click because the timeout can only be handled once
        // the menu's loop is running.
        menuUp.start(0);
        QTest::mouseClick(grid->window()->windowHandle(), Qt::RightButton, {}, at);
        // Stops the timer in case no menu opened, so it cannot fire later inside some other event
        // loop.
        menuUp.stop();
        // False both when no popup appeared and when the popup had no entry with that text.
        return chosen;
    }

private slots:
    void init()
    {
        m_site = std::make_unique<DevicesSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanup() { m_site.reset(); }

    // Each row is an add attempt made after a seeded "Halogen, 50". The result column holds
    // LampStore::Result as an int, so it can sit in the data table.
    void addFittingType_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("wattage");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored"); // the wattage stored, empty when nothing is

        const int done = int(LampStore::Result::Done);
        const int invalid = int(LampStore::Result::Invalid);
        // The rows show what the store accepts: a wattage with trailing words keeps its leading
        // number ("36 watts" gives 36), and a fraction is kept. An empty description, zero, a
        // negative or non-numeric wattage is refused. Quotes in a name are allowed, and a name
        // that differs only in case is a duplicate.
        QTest::newRow("plain") << "T5 28"
                               << "28" << done << "28";
        QTest::newRow("number and letters") << "Flood"
                                            << "36 watts" << done << "36";
        QTest::newRow("fraction") << "LED"
                                  << "7.5" << done << "7.5";
        QTest::newRow("no description") << ""
                                        << "28" << invalid << "";
        QTest::newRow("zero") << "Zero"
                              << "0" << invalid << "";
        QTest::newRow("negative") << "Neg"
                                  << "-5" << invalid << "";
        QTest::newRow("letters") << "Word"
                                 << "abc" << invalid << "";
        QTest::newRow("quote in name") << "Bob's 'best'"
                                       << "60" << done << "60";
        QTest::newRow("same name, other case") << "halogen"
                                               << "50" << int(LampStore::Result::Duplicate) << "";
    }
    void addFittingType()
    {
        QFETCH(QString, description);
        QFETCH(QString, wattage);
        QFETCH(int, result);
        QFETCH(QString, stored);
        // Every row seeds Halogen first through the same store, so the duplicate case has
        // something to collide with.
        const LampStore store(m_site->db());
        QCOMPARE(store.addFittingType(QStringLiteral("Halogen"), QStringLiteral("50")),
                 LampStore::Result::Done);
        QCOMPARE(int(store.addFittingType(description, wattage)), result);
        // The second condition keeps the seeded Halogen row out of the lookup. A refused add
        // therefore finds no row and gives an invalid QVariant.
        const QVariant watts = m_site->value(
            QStringLiteral("SELECT RatedWattage FROM LampFittings WHERE LampDescription = ? AND "
                           "LampDescription <> 'Halogen'"),
            {description});
        // An invalid value maps to an empty string, which matches an empty "stored" column.
        QCOMPARE(watts.isValid() ? watts.toString() : QString(), stored);
    }

    // The catalogue window: add, the duplicate message, a failure that says why, edit keeping the
    // type's lamps and curve, delete taking them.
    void lampTypeWindow()
    {
        // The window must be active before keys are sent to the focus widget.
        LampTypeForm form(m_site->db());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Typed with Enter after each box, as a keyboard user adds types.
        for (const auto &[description, watts] : {std::pair{"T8 58", "58"}, std::pair{"Flood", "100"}}) {
            // Click, then Ctrl+A, so the new text replaces whatever the box already holds.
            QTest::mouseClick(form.LampDescTextBox(), Qt::LeftButton);
            QTest::keyClick(form.LampDescTextBox(), Qt::Key_A, Qt::ControlModifier);
            type(QLatin1String(description));
            key(Qt::Key_Return);
            // Return in the description box moves focus to the wattage box, and Return there adds
            // the type.
            QCOMPARE(QApplication::focusWidget(), form.RatedWattageTextBox());
            QTest::keyClick(form.RatedWattageTextBox(), Qt::Key_A, Qt::ControlModifier);
            type(QLatin1String(watts));
            key(Qt::Key_Return);
        }
        // The grid lists types by description, so Flood comes first although T8 58 was typed
        // first.
        QCOMPARE(gridRows(form.LampTypesFlexGrid()), (QStringList{"Flood|100", "T8 58|58"}));
        // Pressing Enter again submits the boxes as they stand; the test expects this to be
        // refused as a duplicate and the table to keep 2 rows.
        form.enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"That Fitting Type already exists"});
        QCOMPARE(count(QStringLiteral("LampFittings")), 2);

        // The ID of T8 58 is read back so that lamps on a channel and a curve point can be
        // attached to it before the edit.
        const int t8 =
            m_site
                ->value(QStringLiteral("SELECT LampFitting_ID FROM LampFittings WHERE LampDescription = "
                                       "'T8 58'"))
                .toInt();
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittingsonChannel (Area, Channel, Number, LampFitting_ID) "
                           "VALUES (1, 1, 2, ?)"),
            {t8}));
        // One load point at 100 % with 0.058 gives the type stored properties for the delete to
        // remove later.
        QCOMPARE(LampStore(m_site->db()).savePoint(t8, 100, 0.058), LampStore::Result::Done);

        // Row 1 is T8 58 because of the description order.
        QVERIFY(rowMenu(form.LampTypesFlexGrid(), 1, QStringLiteral("Edit")));
        LampTypeEditForm *edit = form.editForm();
        QVERIFY(edit);
        QCOMPARE(edit->OldDescription, QStringLiteral("T8 58"));
        // A wattage with no number is refused with the same message as the other invalid inputs.
        edit->RatedWattageTextBox()->setText(QStringLiteral("none"));
        m_site->boxes().clear();
        edit->enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{"A lamp type needs a description and a wattage above 0"});
        // Renaming to an existing description is refused even with a valid wattage.
        edit->LampDescTextBox()->setText(QStringLiteral("Flood"));
        edit->RatedWattageTextBox()->setText(QStringLiteral("60"));
        m_site->boxes().clear();
        edit->enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"That Fitting Type already exists"});
        edit->LampDescTextBox()->setText(QStringLiteral("T8 60"));
        edit->enterbutton_Click();
        // The edit replaces description and wattage in place: 60 is still in the wattage box from
        // the refused rename.
        QCOMPARE(gridRows(form.LampTypesFlexGrid()), (QStringList{"Flood|100", "T8 60|60"}));
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form.show();
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lamptypes.png"));
        }
        // The edited type keeps its ID, which is what keeps its channel lamps and curve point
        // attached to it.
        QCOMPARE(m_site
                     ->value(QStringLiteral(
                         "SELECT LampFitting_ID FROM LampFittings WHERE LampDescription = 'T8 60'"))
                     .toInt(),
                 t8);

        MessageBoxRecorder yes(QMessageBox::Yes); // from here on every box is answered Yes
        QVERIFY(rowMenu(form.LampTypesFlexGrid(), 1, QStringLiteral("Delete")));
        // Row 1 is now T8 60, and the confirmation text names it.
        QCOMPARE(yes.texts(), QStringList{"Are you sure you want to delete 'T8 60?'"});
        // Deleting the type also removes its lamps on channels, its load points and its derived
        // values, as the next three counts check.
        QCOMPARE(count(QStringLiteral("LampFittings")), 1);
        QCOMPARE(count(QStringLiteral("LampFittingsonChannel")), 0);
        QCOMPARE(count(QStringLiteral("LampProperties")), 0);
        QCOMPARE(count(QStringLiteral("LampInterpolations")), 0);

        // An add that fails for another reason says so.
        QVERIFY(m_site->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LampFittings "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        // The trigger refuses every insert into LampFittings. The add then fails for a reason
        // other than validation, and its message must say it was not added.
        yes.clear();
        form.LampDescTextBox()->setText(QStringLiteral("New"));
        form.enterbutton_Click();
        QVERIFY2(yes.texts().value(0).startsWith(QStringLiteral("The lamp type was not added")),
                 qPrintable(yes.texts().join(QLatin1Char('/'))));
    }

    // Both column headers whole at the window's first size, also in a larger font.
    void lampTypeHeadersFit()
    {
        // The large font is set before the form is built, so the window takes its first size from
        // it.
        const QFont normal = QApplication::font();
        QFont large = normal;
        large.setPointSize(16);
        QApplication::setFont(large);
        // The guard puts the normal font back even when a QVERIFY returns early, so later tests
        // keep the default font.
        const auto restore = qScopeGuard([&normal] { QApplication::setFont(normal); });
        LampTypeForm form(m_site->db());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QTableWidget *grid = form.LampTypesFlexGrid();
        const QHeaderView *header = grid->horizontalHeader();
        // A section narrower than its size hint would cut its header text.
        for (int c = 0; c < 2; ++c) {
            QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                     qPrintable(QStringLiteral("column %1: %2 < %3")
                                    .arg(c)
                                    .arg(header->sectionSize(c))
                                    .arg(header->sectionSizeHint(c))));
        }
        // The second column must end inside the viewport, so neither header is clipped at the
        // right edge.
        QVERIFY2(header->sectionViewportPosition(1) + header->sectionSize(1) <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("%1 + %2 > %3")
                                .arg(header->sectionViewportPosition(1))
                                .arg(header->sectionSize(1))
                                .arg(grid->viewport()->width())));
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lamptypes-large.png"));
    }

    void lampsOnChannels()
    {
        QVERIFY(m_site->exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (5, 'Hall')")));
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                           "VALUES (7, 'T8 58', 58)")));
        LampsOnChannelsForm form(m_site->db());
        // The area list holds 255 entries, where item i is area i + 1 and a named area has its
        // name appended: index 3 is "4", index 4 is "5 Hall".
        QCOMPARE(form.AreaCombo()->count(), 255);
        QCOMPARE(form.AreaCombo()->itemText(3), QStringLiteral("4"));
        QCOMPARE(form.AreaCombo()->itemText(4), QStringLiteral("5 Hall"));
        form.AreaCombo()->setCurrentIndex(4);
        form.AreaCombo_Click();
        form.ChannelCombo()->setCurrentIndex(1);
        // Channel index 1 is channel 2, which is the channel the SQL checks below look up.
        form.ChannelCombo_Click();
        form.QtyTextBox()->setText(QStringLiteral("4"));
        form.LampTypeCombo()->setCurrentIndex(0);

        // The first Enter is refused because the channel has no name yet, and nothing is stored.
        form.enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"You need to enter a description for every channel"});
        QCOMPARE(count(QStringLiteral("LampFittingsonChannel")), 0);

        form.ChannelNameTextBox()->setText(QStringLiteral("Downlights"));
        // With a name set, this Enter stores the channel name and adds the 4 lamps.
        form.enterbutton_Click();
        QCOMPARE(
            m_site
                ->value(QStringLiteral("SELECT Channelname FROM AreaChannels WHERE Area = 5 AND Channel = 2"))
                .toString(),
            QStringLiteral("Downlights"));
        form.QtyTextBox()->setText(QStringLiteral("2"));
        form.enterbutton_Click();
        // A second add of the same type on the same channel adds to its count: 4 + 2 gives 6.
        QCOMPARE(gridRows(form.LampsOnChannelFlexGrid()), QStringList{"6|T8 58"});
        form.QtyTextBox()->setText(QStringLiteral("-2"));
        form.enterbutton_Click();
        // A negative quantity subtracts: 6 - 2 gives 4.
        QCOMPARE(gridRows(form.LampsOnChannelFlexGrid()), QStringList{"4|T8 58"});

        m_site->boxes().clear();
        // A fractional and a non-numeric quantity each bring one message, and the row stays at 4.
        for (const QString &refused : {QStringLiteral("1.5"), QStringLiteral("many")}) {
            form.QtyTextBox()->setText(refused);
            form.enterbutton_Click();
        }
        QCOMPARE(m_site->boxes().shown().size(), 2);
        QCOMPARE(gridRows(form.LampsOnChannelFlexGrid()), QStringList{"4|T8 58"});
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form.show();
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lampsonchannels.png"));
        }

        // A count that would reach 0 removes the row.
        form.QtyTextBox()->setText(QStringLiteral("-4"));
        // 4 - 4 reaches 0, so the row is removed rather than kept at zero.
        form.enterbutton_Click();
        QCOMPARE(count(QStringLiteral("LampFittingsonChannel")), 0);
        QCOMPARE(form.LampsOnChannelFlexGrid()->rowCount(), 0);

        m_site->boxes().clear();
        // Index 6 is area 7. Enter after switching areas is expected to ask for an area and
        // channel.
        form.AreaCombo()->setCurrentIndex(6);
        form.AreaCombo_Click();
        form.enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"You need to select an Area and Channel Number"});
    }

    // A keyboard user adds lamps: Enter moves from the quantity to the lamp type, from the lamp type
    // to the Enter button, and presses it; the row's right-click menu removes them again.
    void lampsOnChannelsByKeyboard()
    {
        // Types are added as IDs 7 and 8, so the type combo holds two entries, Flood before T8 58
        // by description.
        QVERIFY(m_site->exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (5, 'Hall')")));
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                           "VALUES (7, 'T8 58', 58), (8, 'Flood', 100)")));
        LampsOnChannelsForm form(m_site->db());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.AreaCombo()->setFocus();
        // A combo box with focus selects the first item whose text starts with the typed key, so
        // "5" lands on "5 Hall".
        type(QStringLiteral("5"));
        QCOMPARE(form.AreaCombo()->currentText(), QStringLiteral("5 Hall"));
        form.ChannelCombo()->setFocus();
        type(QStringLiteral("2"));
        QCOMPARE(form.ChannelCombo()->currentText(), QStringLiteral("2"));
        form.ChannelNameTextBox()->setFocus();
        type(QStringLiteral("Downlights"));
        // Tab, not Enter, is what leaves the name box here; the name is checked in the database
        // further down.
        key(Qt::Key_Tab); // leaving the box names the channel
        QCOMPARE(QApplication::focusWidget(), form.QtyTextBox());
        type(QStringLiteral("4"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.LampTypeCombo());
        // The combo starts with nothing chosen, so one Down reaches Flood and a second reaches T8
        // 58.
        key(Qt::Key_Down); // the first type by description: Flood
        key(Qt::Key_Down);
        QCOMPARE(form.LampTypeCombo()->currentText(), QStringLiteral("T8 58"));
        key(Qt::Key_Return);
        // Return in the type combo moves focus to the button, and a further Return presses it.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("enterbutton"));
        key(Qt::Key_Return);
        // An empty recorder means the add raised no message. If it did, the join prints the
        // messages in the failure.
        QVERIFY2(m_site->boxes().texts().isEmpty(), qPrintable(m_site->boxes().texts().join('|')));
        QCOMPARE(gridRows(form.LampsOnChannelFlexGrid()), QStringList{"4|T8 58"});
        QCOMPARE(
            m_site
                ->value(QStringLiteral("SELECT Channelname FROM AreaChannels WHERE Area = 5 AND Channel = 2"))
                .toString(),
            QStringLiteral("Downlights"));
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty())
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lampsonchannels-keyboard.png"));

        MessageBoxRecorder yes(QMessageBox::Yes);
        // Row 0 is the only row. The recorder answers the confirmation Yes, so both the grid row
        // and the database row go.
        QVERIFY(rowMenu(form.LampsOnChannelFlexGrid(), 0, QStringLiteral("Delete")));
        QCOMPARE(yes.texts(),
                 QStringList{"Are you sure you want to remove this fitting type from this channel?"});
        QCOMPARE(form.LampsOnChannelFlexGrid()->rowCount(), 0);
        QCOMPARE(count(QStringLiteral("LampFittingsonChannel")), 0);
    }

    // The load curve: a new type starts at (0 %, 0); points at 0, 50 and 100 % give 101 derived
    // percentages with 50 % written twice; the chart holds the stored points and the derived line.
    void loadCurve()
    {
        QVERIFY(m_site->exec(
            QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                           "VALUES (3, 'Flood', 100)")));
        LampPropertiesForm form(m_site->db());
        // Type 3 has no points yet, so the grid opens with the single starting point 0 % → 0 and
        // no derived values.
        form.setFitting(3, QStringLiteral("Flood"));
        QCOMPARE(gridRows(form.LampPropertiesFlexgrid()), QStringList{"0|0"});
        QCOMPARE(form.InterpolatedList()->count(), 0);

        // Typed with Enter after each box and on the button.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus is set straight on the level box, and Enter then walks it to the load box and on
        // to the button.
        form.LevelTextBox()->setFocus();
        type(QStringLiteral("100"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.LoadTextBox());
        type(QStringLiteral("0.1"));
        key(Qt::Key_Return);
        // The first Return in the load box moves focus to the button and the second presses it,
        // saving 100 % → 0.1.
        key(Qt::Key_Return);
        // The segment from (0, 0) to (100, 0.1) gives one derived value for each percentage from 0
        // to 100, which is 101 rows.
        QCOMPARE(count(QStringLiteral("LampInterpolations")), 101);
        QCOMPARE(QApplication::focusWidget(), form.LevelTextBox());
        form.LevelTextBox()->setText(QStringLiteral("50"));
        form.LoadTextBox()->setText(QStringLiteral("0.03"));
        form.enterbutton_Click();
        // The grid lists points from the highest level down.
        QCOMPARE(gridRows(form.LampPropertiesFlexgrid()), (QStringList{"100|0.1", "50|0.03", "0|0"}));
        // With a point at 50 % there are two segments, 0–50 and 50–100. Each writes its own 51
        // values, so 50 % appears twice and the table holds 102 rows.
        QCOMPARE(count(QStringLiteral("LampInterpolations")), 102);
        // The derived values in level order, 0 % first (50 % once or twice, as the two segments
        // agree or not in the last digits).
        const QListWidget *list = form.InterpolatedList();
        QCOMPARE(list->item(0)->text(), QStringLiteral("0%   =0.00000"));
        QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("100%   =0.10000"));
        // 60 % lies on the upper segment: 0.03 + (60 − 50) / 50 × (0.1 − 0.03) = 0.03 + 0.014 =
        // 0.044.
        QVERIFY(!list->findItems(QStringLiteral("60%   =0.04400"), Qt::MatchExactly).isEmpty());
        // The list must be in ascending level order; only the number before the percent sign is
        // compared.
        for (int i = 1; i < list->count(); ++i)
            QVERIFY2(list->item(i - 1)->text().section('%', 0, 0).toInt() <=
                         list->item(i)->text().section('%', 0, 0).toInt(),
                     qPrintable(list->item(i)->text()));

        // The point series holds the three stored points, and the derived series holds one point
        // per list entry.
        const QList<QPointF> points = form.pointSeries()->points();
        QCOMPARE(points.size(), 3);
        QVERIFY(points.contains(QPointF(50, 0.03)));
        QCOMPARE(form.derivedSeries()->count(), form.InterpolatedList()->count());

        // The same level replaces its load; a level above 100 % counts as 100 %.
        form.LevelTextBox()->setText(QStringLiteral("150"));
        form.LoadTextBox()->setText(QStringLiteral("0.2"));
        // 150 is taken as 100 %, so it replaces the load at 100 % instead of adding a fourth
        // point.
        form.enterbutton_Click();
        QCOMPARE(gridRows(form.LampPropertiesFlexgrid()).first(), QStringLiteral("100|0.2"));
        QCOMPARE(form.LampPropertiesFlexgrid()->rowCount(), 3);

        // Removing a point leaves the derived values until the next save.
        MessageBoxRecorder yes(QMessageBox::Yes);
        // Row 1 is the 50 % point.
        QVERIFY(rowMenu(form.LampPropertiesFlexgrid(), 1, QStringLiteral("Delete")));
        QCOMPARE(gridRows(form.LampPropertiesFlexgrid()), (QStringList{"100|0.2", "0|0"}));
        // The derived rows still number 102, because deleting a point does not recompute them.
        QCOMPARE(count(QStringLiteral("LampInterpolations")), 102);
        // The extra points are saved only for the picture, after every check has run, so they do
        // not change what was tested.
        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form.LevelTextBox()->setText(QStringLiteral("50"));
            form.LoadTextBox()->setText(QStringLiteral("0.06"));
            form.enterbutton_Click();
            form.LevelTextBox()->setText(QStringLiteral("20"));
            form.LoadTextBox()->setText(QStringLiteral("0.03"));
            form.enterbutton_Click();
            form.show();
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/lampproperties.png"));
        }
    }
};

QTEST_MAIN(TestLamps)
#include "tst_lamps.moc"
