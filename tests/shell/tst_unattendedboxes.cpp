#include "buslink.h"
#include "configdatabase.h"
#include "configsite.h"
#include "messagebox.h"
#include "serialoutbox.h"
#include "vantorel.h"
#include "velonpacket.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Message boxes on a PC nobody watches, shown for real: the bus goes on while a box is up, and a
// termination request closes the client whatever box is shown.
class TestUnattendedBoxes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;

private slots:
    void init()
    {
        MessageBox::resetEnding();
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    }
    void cleanup()
    {
        MessageBox::closeAll(false);
        MessageBox::resetEnding();
        ConfigDatabase::close();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
        m_site.reset();
    }

    void terminationClosesWhateverBoxIsUp_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("the shutdown lock's message") << false;
        QTest::newRow("a question waiting for its answer") << true;
    }

    void terminationClosesWhateverBoxIsUp()
    {
        QFETCH(bool, waiting);
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.settings().doNotAllowShutdown = true;
        window.show();
        QSignalSpy ended(&window, &Vantorel::ended);

        if (!waiting) {
            window.Exit_Click(); // refused: the lock's message is up, and Exit_Click has returned
            QCOMPARE(MessageBox::open(), 1);
            QCOMPARE(MessageBox::waiting(), 0);
            window.requestTermination();
        } else {
            int waitingThen = 0;
            QTimer::singleShot(200, &window, [&] {
                waitingThen = MessageBox::waiting();
                window.requestTermination();
            });
            const auto answer =
                MessageBox::show(QMessageBox::Question, QStringLiteral("Go on?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, &window);
            QCOMPARE(waitingThen, 1);
            QCOMPARE(answer, QMessageBox::NoButton); // nobody answered
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QCOMPARE(MessageBox::open(), 0);
        QVERIFY(!window.isVisible());
        QVERIFY(!ConfigDatabase::db().isOpen());
    }

    // A box opens over its window: its parent's, or the active window's when it names none.
    void boxOpensOverItsWindow_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("parent named") << true;
        QTest::newRow("no parent: the active window") << false;
    }

    void boxOpensOverItsWindow()
    {
        QFETCH(bool, named);
        QWidget window;
        window.setGeometry(300, 200, 640, 480);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MessageBox::notify(QMessageBox::Information, QStringLiteral("Over the window"),
                           named ? &window : nullptr);
        QMessageBox *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QVERIFY2(window.frameGeometry().contains(box->frameGeometry().center()),
                 qPrintable(QStringLiteral("box at %1,%2").arg(box->x()).arg(box->y())));
        box->close();
    }

    // The overflow message informs; the outbox goes on to the bus while nobody clicks it.
    void busGoesOnWhileTheOverflowBoxIsUp()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.busLink()->serial().isOpen(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window.busLink()->serial().outbox().isEmpty(), 10000);
        for (int k = 0; k < SerialOutbox::OverflowAt + 20; ++k)
            window.busLink()->serial().send(VelonPacket::logical(1, 50, quint8(0x01 + k % 4), 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::open(), 1, 5000);
        QCOMPARE(MessageBox::waiting(), 0);
        const int left = window.busLink()->serial().outbox().size();
        m_site->bus().takeMasterData();
        // With the box still up, packets are written, echoed and retired.
        QVERIFY(m_site->bus().waitForMasterData(5 * VelonPacket::Size, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(window.busLink()->serial().outbox().size() <= left - 3, 5000);
        QCOMPARE(MessageBox::open(), 1);
        window.requestTermination();
        QTRY_VERIFY_WITH_TIMEOUT(window.hasEnded(), 10000);
    }
};

QTEST_MAIN(TestUnattendedBoxes)
#include "tst_unattendedboxes.moc"
