#include "busywait.h"
#include "debugform.h"
#include "heartbeat.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The small services of the shell: the busy wait, the heartbeat and the debug lines.
class TestShellServices : public QObject
{
    Q_OBJECT

private slots:
    void waitLetsEventsRun()
    {
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        QElapsedTimer clock;
        clock.start();
        BusyWait::Waitfor(20);
        QVERIFY(ran);
        QVERIFY(clock.elapsed() >= 19);
    }

    // An inner wait must neither end the outer one early nor be ended by it.
    void nestedWaitsKeepTheirOwnDeadlines_data()
    {
        QTest::addColumn<int>("outerMs");
        QTest::addColumn<int>("innerStartMs");
        QTest::addColumn<int>("innerMs");
        QTest::newRow("short wait inside a long one") << 150 << 10 << 20;
        QTest::newRow("long wait inside a short one") << 30 << 10 << 120;
        QTest::newRow("inner wait armed last ends first") << 100 << 50 << 20;
    }

    void nestedWaitsKeepTheirOwnDeadlines()
    {
        QFETCH(int, outerMs);
        QFETCH(int, innerStartMs);
        QFETCH(int, innerMs);
        QElapsedTimer clock;
        clock.start();
        qint64 innerStarted = -1;
        qint64 innerEnded = -1;
        QTimer::singleShot(innerStartMs, this, [&] {
            innerStarted = clock.elapsed();
            BusyWait::Waitfor(innerMs);
            innerEnded = clock.elapsed();
        });
        BusyWait::Waitfor(outerMs);
        const qint64 outerEnded = clock.elapsed();

        QVERIFY(innerStarted >= 0);
        QVERIFY2(innerEnded - innerStarted >= innerMs - 1, "the inner wait ended early");
        QVERIFY2(outerEnded >= outerMs - 1, "the outer wait ended early");
        // The outer wait returns only after the wait nested in it.
        QVERIFY(outerEnded >= innerEnded);
    }

    void heartbeatEveryTenthMinute()
    {
        HeartBeat beat;
        QSignalSpy lives(&beat, &HeartBeat::lives);
        for (int minute = 1; minute <= 9; ++minute)
            beat.HeartBeatTimer_Timer();
        QCOMPARE(lives.count(), 0);
        beat.HeartBeatTimer_Timer();
        QCOMPARE(lives.count(), 1);
        for (int minute = 1; minute <= 10; ++minute)
            beat.HeartBeatTimer_Timer();
        QCOMPARE(lives.count(), 2);
    }

    void debugLinesGoWithTheWindow()
    {
        QVERIFY(!DebugForm::instance());
        DebugForm::AddDebug(QStringLiteral("first"));
        DebugForm::AddDebug(QStringLiteral("second"));
        QVERIFY(DebugForm::instance());
        QVERIFY(DebugForm::instance()->isHidden());
        QCOMPARE(DebugForm::instance()->lines(), (QStringList{"first", "second"}));

        // Its minute is up: the window and its lines are dropped; the next line starts afresh.
        DebugForm::instance()->Timer1_Timer();
        QVERIFY(!DebugForm::instance());
        DebugForm::AddDebug(QStringLiteral("third"));
        QCOMPARE(DebugForm::instance()->lines(), QStringList{QStringLiteral("third")});
        DebugForm::unload();
        QVERIFY(!DebugForm::instance());
    }
};

QTEST_MAIN(TestShellServices)
#include "tst_shellservices.moc"
