#include "internalmovetreewidget.h"
#include "treedrop.h"

#include <QSignalSpy>
#include <QTest>

// The tree whose nodes are moved by dragging them: which drops it reports, in its two modes.
class TestInternalMoveTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void reportsItsOwnDrops_data()
    {
        QTest::addColumn<bool>("nodesOnly");
        QTest::addColumn<bool>("beside");  // dropped below the last node, not on one
        QTest::addColumn<bool>("foreign"); // dragged from another tree
        QTest::addColumn<int>("reported"); // 0 none, 1 on the node, 2 with no target
        QTest::newRow("on a node") << false << false << false << 1;
        QTest::newRow("beside the nodes") << false << true << false << 2;
        QTest::newRow("from another tree") << false << false << true << 0;
        QTest::newRow("nodes only: on a node") << true << false << false << 1;
        QTest::newRow("nodes only: beside the nodes") << true << true << false << 0;
        QTest::newRow("nodes only: from another tree") << true << false << true << 0;
    }
    void reportsItsOwnDrops()
    {
        QFETCH(bool, nodesOnly);
        QFETCH(bool, beside);
        QFETCH(bool, foreign);
        QFETCH(int, reported);
        InternalMoveTreeWidget tree, other;
        tree.setDropsOnNodesOnly(nodesOnly);
        tree.resize(200, 300);
        auto *first = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("First")});
        auto *second = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Second")});
        auto *stranger = new QTreeWidgetItem(&other, QStringList{QStringLiteral("Elsewhere")});
        tree.setCurrentItem(first);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QSignalSpy dropped(&tree, &InternalMoveTreeWidget::dropped);

        QMimeData *data = foreign ? TreeDrop::dragData(&other, stranger) : TreeDrop::dragData(&tree, first);
        const QRect last = tree.visualItemRect(second);
        TreeDrop::dropAt(&tree, data, beside ? QPoint(last.center().x(), last.bottom() + 40) : last.center());
        // The report comes once the drop has returned, never inside it.
        QCOMPARE(dropped.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(dropped.count(), reported == 0 ? 0 : 1);
        if (reported == 0)
            return;
        QCOMPARE(dropped.at(0).at(0).value<QTreeWidgetItem *>(), first);
        QCOMPARE(dropped.at(0).at(1).value<QTreeWidgetItem *>(), reported == 1 ? second : nullptr);
    }
};

QTEST_MAIN(TestInternalMoveTreeWidget)
#include "tst_internalmovetreewidget.moc"
