/*
 * Qt Test cases for two dialogs. FindTextForm::highlight marks the matching items of a
 * QTreeWidget; its form searches on Return and closes on Escape. CommonDialogPositioningForm::pick
 * places a colour chooser beside a sample label and paints the sample with the chosen colour. The
 * Tree fixture builds three items, one nested under another, and marked() reads the pure red
 * background that the tests treat as a mark. MessageBoxRecorder collects the message boxes shown
 * while it lives.
 */
#include "commondialogpositioningform.h"
#include "findtextform.h"
#include "messageboxrecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

// The find box over a tree of folders and macros, and the colour picker beside a colour sample.
class TestFindTextForm : public QObject
{
    Q_OBJECT

    static bool marked(const QTreeWidgetItem *item)
    {
        // An item counts as marked only when its column 0 background is exactly pure red, so any
        // other highlight colour reads as unmarked.
        return item->background(0).color() == QColor(255, 0, 0);
    }

    struct Tree
    {
        QTreeWidget tree;
        QTreeWidgetItem *lighting;
        QTreeWidgetItem *hallLightsOn;
        QTreeWidgetItem *blinds;
        Tree()
        {
            lighting = new QTreeWidgetItem(&tree, {QStringLiteral("Lighting")});
            // "Hall lights on" is a child of "Lighting", so a match on it tests that the search
            // walks below the top level.
            hallLightsOn = new QTreeWidgetItem(lighting, {QStringLiteral("Hall lights on")});
            blinds = new QTreeWidgetItem(&tree, {QStringLiteral("Blinds")});
        }
    };

private slots:
    void searchMarksEveryMatch()
    {
        Tree t;
        // Upper-case "LIGHT" matches two of the three names, which shows that matching ignores
        // case and reaches child items.
        QCOMPARE(FindTextForm::highlight(&t.tree, QStringLiteral("LIGHT")), 2);
        QVERIFY(marked(t.lighting) && marked(t.hallLightsOn) && !marked(t.blinds));
        // The parent of a marked child is expanded, so the match is on view.
        QVERIFY(t.lighting->isExpanded());
        // A second search clears the first one's marks.
        QCOMPARE(FindTextForm::highlight(&t.tree, QStringLiteral("blind")), 1);
        QVERIFY(!marked(t.lighting) && marked(t.blinds));
        // An empty search returns zero and only removes the earlier marks.
        QCOMPARE(FindTextForm::highlight(&t.tree, QString()), 0);
        QVERIFY(!marked(t.blinds));
    }

    void boxKeys()
    {
        Tree t;
        QWidget owner;
        owner.show();
        MessageBoxRecorder boxes;
        auto *box = new FindTextForm(&t.tree, &owner);
        box->show();
        // The recorder exists before the first key press, so every box the form raises is caught
        // and never blocks the test.
        QTest::keyClick(box->searchBox(), Qt::Key_Return); // empty: clears, no message
        QVERIFY(boxes.shown().isEmpty());
        QTest::keyClicks(box->searchBox(), QStringLiteral("stage"));
        QTest::keyClick(box->searchBox(), Qt::Key_Return);
        QCOMPARE(boxes.texts(), QStringList{FindTextForm::NotFoundMessage});
        box->searchBox()->setText(QStringLiteral("hall"));
        QTest::keyClick(box->searchBox(), Qt::Key_Return);
        QVERIFY(marked(t.hallLightsOn));
        // QPointer becomes null when the form is deleted. QTRY_VERIFY keeps running the event loop
        // until that happens, which allows for deletion that comes after the key press.
        QPointer<FindTextForm> alive(box);
        QTest::keyClick(box->searchBox(), Qt::Key_Escape);
        QTRY_VERIFY(alive.isNull());
        QVERIFY(!marked(t.hallLightsOn));
    }

    void colourPicker()
    {
        QWidget owner;
        owner.move(100, 50);
        auto *sample = new QLabel(&owner);
        sample->move(20, 30);
        QPoint askedAt;
        // The chooser is passed in as a callable that receives the initial colour, a parent and a
        // screen point. The lambda records the point and returns a fixed colour instead of opening
        // a dialog.
        const QColor chosen = CommonDialogPositioningForm::pick(
            &owner, sample, [&](const QColor &, QWidget *, const QPoint &at) {
                askedAt = at;
                return QColor(10, 200, 30);
            });
        QCOMPARE(chosen, QColor(10, 200, 30));
        QCOMPARE(sample->palette().color(QPalette::Window), QColor(10, 200, 30));
        // The owner is at (100, 50) and the sample at (20, 30) inside it. The expected point is
        // (134, 80), which is 14 pixels to the right of the sample's left edge and level with its
        // top.
        QCOMPARE(askedAt, QPoint(100 + 34, 50 + 30));
        // Cancelled: the sample stays as it was.
        CommonDialogPositioningForm::pick(&owner, sample,
                                          [](const QColor &, QWidget *, const QPoint &) { return QColor(); });
        QCOMPARE(sample->palette().color(QPalette::Window), QColor(10, 200, 30));
    }
};

QTEST_MAIN(TestFindTextForm)
#include "tst_findtextform.moc"
