/*
 * Tests ShutdownSequence's helpers for the up-time comment, the shutdown notice and the close
 * guard. It also tests the main window's two ways of ending on a ConfigSite. A locked client
 * refuses its close box until setCloseAllowed lets it through. A system-ending request runs the
 * whole sequence once: it writes the shutdown lines to the monitor, closes the config database and
 * saves the window state to the per-user store. cleanup closes the database and clears the store
 * between tests.
 */
#include "clock.h"
#include "configdatabase.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "shutdownsequence.h"
#include "configsite.h"
#include "controlwindows.h"
#include "vantorel.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using ShutdownSequence::CloseReason;
// Registers CloseReason with the meta-type system so it can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(CloseReason)

// The client's end: the close guard with the shutdown lock, the shutdown sequence and its texts.
class TestShutdown : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;

    // A value of the per-user store's section "Client"; invalid when absent.
    static QVariant stored(const QString &key)
    {
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.beginGroup(QStringLiteral("Client"));
        // Returns an invalid QVariant for an absent key, which is how the tests tell whether the
        // window position was saved.
        return store.value(key);
    }

    static QStringList origins(const Vantorel &window)
    {
        QStringList out;
        for (int r = 0; r < window.monitor()->model()->rowCount(); ++r)
            out << window.monitor()->model()->text(r, MonitorModel::TypeColumn);
        return out;
    }

    static QString lastLine(const Vantorel &window, int column)
    {
        const MonitorModel *model = window.monitor()->model();
        // Reads the bottom row of the monitor: rowCount() - 1.
        return model->text(model->rowCount() - 1, column);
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
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
        m_site.reset();
    }

    void upTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("comment");
        // Seconds are dropped rather than rounded, so 59 s gives 00 mins. 3959 s is 1 h 5 min 59
        // s, which gives "01 hrs, 05 mins". Hours are not capped at two digits, so 125 h prints as
        // 125.
        QTest::newRow("just started") << qint64(59) << "Vantorel is ShutDown  after Up time of: 00 hrs, 00 mins";
        QTest::newRow("1 h 5 min") << qint64(3900 + 59) << "Vantorel is ShutDown  after Up time of: 01 hrs, 05 mins";
        QTest::newRow("125 h") << qint64(125 * 3600) << "Vantorel is ShutDown  after Up time of: 125 hrs, 00 mins";
    }

    void upTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, comment);
        const QDateTime started(QDate(2026, 3, 1), QTime(8, 0));
        QCOMPARE(ShutdownSequence::upTimeComment(started, started.addSecs(seconds)), comment);
    }

    void notice()
    {
        // "C" followed by the time as hhmmss with each field zero-padded: 09:07:03 gives
        // "C090703".
        QCOMPARE(ShutdownSequence::shutdownNotice(QTime(9, 7, 3)), QStringLiteral("C090703"));
        QCOMPARE(ShutdownSequence::shutdownNotice(QTime(14, 30, 5)), QStringLiteral("C143005"));
    }

    void closeGuard_data()
    {
        QTest::addColumn<bool>("closeAllowed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<CloseReason>("reason");
        QTest::addColumn<bool>("allowed");
        // Of these rows, only "locked close box" is refused: the lock is on, the close is not
        // allowed and the user asked. Program code, the system ending or an allowed close each get
        // through.
        QTest::newRow("unlocked close box") << false << false << CloseReason::UserClose << true;
        QTest::newRow("locked close box") << false << true << CloseReason::UserClose << false;
        QTest::newRow("locked, program code") << false << true << CloseReason::ProgramCode << true;
        QTest::newRow("locked, system ending") << false << true << CloseReason::SystemEnding << true;
        QTest::newRow("locked, close allowed") << true << true << CloseReason::UserClose << true;
    }

    void closeGuard()
    {
        QFETCH(bool, closeAllowed);
        QFETCH(bool, locked);
        QFETCH(CloseReason, reason);
        QFETCH(bool, allowed);
        QCOMPARE(ShutdownSequence::closeAllowed(closeAllowed, locked, reason), allowed);
    }

    void lockedClientStays()
    {
        // Records each message box instead of showing it, so the test can read their texts and
        // icons.
        MessageBoxRecorder boxes;
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.settings().doNotAllowShutdown = true;
        window.show();

        // Exit_Click and close each meet the lock and show LockedMessage once, hence the two
        // texts. Because the window stays open, no position is saved.
        window.Exit_Click();
        QVERIFY(window.close() == false);
        QVERIFY(window.isVisible());
        QVERIFY(!window.hasEnded());
        QCOMPARE(boxes.texts(), QStringList(2, ShutdownSequence::LockedMessage));
        QCOMPARE(boxes.shown().first().icon, QMessageBox::Information);
        QVERIFY(!stored(QStringLiteral("VantorelTop")).isValid());

        // The configuration dialog's OK lets the next close through.
        window.setCloseAllowed(true);
        // The allowed close passes without a third box.
        QVERIFY(window.close());
        QVERIFY(window.hasEnded());
        QCOMPARE(boxes.shown().size(), 2);
    }

    void systemEndingClosesInOrder()
    {
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        // The clock starts at 08:00 and is moved 3930 s forward before termination. The up time is
        // then 1 h 5 min (the 30 s dropped), and the session tag is the notice for 09:05:30.
        FakeClockGuard clock(start);
        MessageBoxRecorder boxes;
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
        window.settings().doNotAllowShutdown = true;
        window.show();
        // A names window still open reloads the names as it closes, after the database has gone.
        window.controlWindows()->showAreaNames();
        // Closing the names window reloads the names after the database is closed; that reload
        // must not produce a "database not open" warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("database not open")));
        QSignalSpy ended(&window, &Vantorel::ended);

        Clock::setFake(start.addSecs(3900 + 30));
        // A system ending passes the lock with no box, unlike the close box above.
        window.requestTermination();

        QCOMPARE(ended.count(), 1);
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(!window.isVisible());
        // The last line before the bus link closed: this client's own notice, echoed by the bus.
        const MonitorModel *model = window.monitor()->model();
        const int shutdown = origins(window).lastIndexOf(QStringLiteral("Shutdown"));
        QVERIFY(shutdown >= 0);
        QCOMPARE(model->text(shutdown, MonitorModel::CommandColumn),
                 QStringLiteral("Vantorel is ShutDown  after Up time of: 01 hrs, 05 mins"));
        QCOMPARE(window.sessionTag(), QStringLiteral("C090530"));
        // Exactly one line follows the shutdown line, and it is the bus's echo checked below.
        QCOMPARE(model->rowCount(), shutdown + 2);
        QCOMPARE(lastLine(window, MonitorModel::RS232Column), QStringLiteral("43 30 39 30 35 33 30"));
        QCOMPARE(lastLine(window, MonitorModel::CommandColumn),
                 QStringLiteral("Vantorel Shuts Down! This was me."));
        QVERIFY(!ConfigDatabase::db().isOpen());
        QVERIFY(window.monitor()->isHidden());
        QCOMPARE(stored(QStringLiteral("VantorelWindowState")).toString(), QStringLiteral("0"));
        QVERIFY(stored(QStringLiteral("VantorelTop")).isValid());

        // Once ended, nothing runs the sequence a second time.
        window.requestTermination();
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
