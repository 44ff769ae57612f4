#include "buslink.h"
#include "configdatabase.h"
#include "configform.h"
#include "configsaver.h"
#include "configsite.h"
#include "messagebox.h"
#include "serialoutbox.h"
#include "vantorel.h"
#include "velonpacket.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>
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

    // A box opens over its window, in front of it: its parent's, the shown window that owns a
    // hidden parent, or the active window's when it names none.
    void boxOpensOverItsWindow_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("parent named") << "window";
        QTest::newRow("no parent: the active window") << "";
        QTest::newRow("hidden parent: its shown owner") << "hidden";
        QTest::newRow("window shown after its box") << "later";
    }

    void boxOpensOverItsWindow()
    {
        QFETCH(QString, parent);
        QWidget window;
        window.setGeometry(300, 200, 640, 480);
        auto *hidden = new QDialog(&window); // as the configuration dialog, loaded and not shown
        const bool later = parent == QLatin1String("later"); // as the main window during start-up
        if (!later) {
            window.show();
            QApplication::setActiveWindow(&window);
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        QWidget *named = parent == QLatin1String("hidden") ? hidden
                         : parent.isEmpty()                 ? nullptr
                                                            : &window;
        MessageBox::notify(QMessageBox::Information, QStringLiteral("Over the window"), named);
        if (later) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QMessageBox *box = window.findChild<QMessageBox *>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->parentWidget(), &window);
        QVERIFY(box->windowHandle() && box->windowHandle()->transientParent() == window.windowHandle());
        QVERIFY2(window.frameGeometry().contains(box->frameGeometry().center()),
                 qPrintable(QStringLiteral("box at %1,%2").arg(box->x()).arg(box->y())));
        QTRY_COMPARE(QApplication::activeWindow(), box);
        box->close();
    }

    // OK in the configuration dialog: "Vantorel needs to be restarted" opens over the main window
    // the dialog belongs to, in front, with nothing of the dialog left standing before it.
    void restartBoxIsInFrontOfItsWindow()
    {
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showConfig();
        ConfigForm *dialog = window.findChild<ConfigForm *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->PWDokButton_Click(); // a new site has no password
        QSignalSpy ended(&window, &Vantorel::ended);

        // What the operator sees while the box is up.
        QString text;
        QWidget *parent = nullptr;
        bool overTheWindow = false;
        bool dialogVisible = true;
        bool inFront = false;
        // The save lets events run before the box is shown: the look is taken once it is up.
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            look.stop();
            text = box->text();
            parent = box->parentWidget();
            overTheWindow = box->windowHandle()->transientParent() == window.windowHandle();
            inFront = QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
            dialogVisible = dialog->isVisible();
            MessageBox::closeAll(false); // the operator's OK
        });
        look.start();
        dialog->OkButton_Click();
        QCOMPARE(text, ConfigSaver::RestartMessage);
        QCOMPARE(parent, &window);
        QVERIFY(overTheWindow);
        QVERIFY(inFront);
        QVERIFY(!dialogVisible);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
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
