/*
 * Checks ClockTimer on Clock's fake time: init pins the clock at m_start and cleanup releases it.
 * Each Clock::advance fires every timer due within the step, in order of due moment, with
 * Clock::now at that moment, so handlers can stop or restart timers as they go. The last test
 * clears the fake so ClockTimer must fire through the event loop on real time.
 */
#include "clock.h"
#include "clocktimer.h"

#include <QTest>

// Timers on the pinned clock fire as it is moved on: in the order of their due moments, each
// seeing the clock at its own moment; on the system clock they are plain timers.
class TestClockTimer : public QObject
{
    Q_OBJECT

    const QDateTime m_start{QDate(2026, 3, 2), QTime(9, 0)};

private slots:
    void init() { Clock::setFake(m_start); }
    void cleanup() { Clock::clearFake(); }

    void firesInOrderAtItsOwnMoment()
    {
        QStringList fired;
        ClockTimer every300;
        ClockTimer once500;
        once500.setSingleShot(true);
        QObject::connect(&every300, &ClockTimer::timeout, [&] {
            fired << QStringLiteral("300@%1").arg(m_start.msecsTo(Clock::now()));
        });
        QObject::connect(&once500, &ClockTimer::timeout, [&] {
            fired << QStringLiteral("500@%1").arg(m_start.msecsTo(Clock::now()));
        });
        every300.start(300);
        once500.start(500);
        // One millisecond short of the first due moment, so nothing may fire yet.
        Clock::advance(299);
        QVERIFY(fired.isEmpty());
        Clock::advance(901);
        // Due moments within 1200 ms are 300, 500, 600, 900 and 1200; the single-shot fires once,
        // the repeating timer keeps its 300 ms spacing, and the clock ends at 1200.
        QCOMPARE(fired, (QStringList{"300@300", "500@500", "300@600", "300@900", "300@1200"}));
        QCOMPARE(m_start.msecsTo(Clock::now()), 1200);
        QVERIFY(every300.isActive());
        QVERIFY(!once500.isActive());
    }

    // A timer stopped or started again from a handler is taken as it is then.
    void handlersMayStopAndRestart()
    {
        int ticks = 0;
        ClockTimer timer;
        QObject::connect(&timer, &ClockTimer::timeout, [&] {
            if (++ticks == 3)
                timer.stop();
        });
        // Fires at 100, 200 and 300 ms; the stop in the third handler keeps it from firing in the
        // 700 ms left.
        timer.start(100);
        Clock::advance(1000);
        QCOMPARE(ticks, 3);
        QVERIFY(!timer.isActive());

        ClockTimer other;
        int restarted = 0;
        other.setSingleShot(true);
        QObject::connect(&other, &ClockTimer::timeout, [&] {
            if (++restarted < 4)
                other.start(250);
        });
        // Fires at 250, 500 and 750, each handler starting it again; the next due moment, 1000,
        // lies past the 900 ms advance, and the extra 100 ms fires it a fourth time with no
        // restart.
        other.start(250);
        Clock::advance(900);
        QCOMPARE(restarted, 3);
        Clock::advance(100);
        QCOMPARE(restarted, 4);
    }

    void destroyedOrStoppedNeverFires()
    {
        int fired = 0;
        {
            // Destroyed before the clock moves, so its due moment must never reach the handler.
            ClockTimer gone;
            QObject::connect(&gone, &ClockTimer::timeout, [&] { ++fired; });
            gone.start(10);
        }
        ClockTimer stopped;
        QObject::connect(&stopped, &ClockTimer::timeout, [&] { ++fired; });
        stopped.start(10);
        stopped.stop();
        Clock::advance(1000);
        QCOMPARE(fired, 0);
    }

    void onTheSystemClockItIsATimer()
    {
        Clock::clearFake();
        ClockTimer timer;
        timer.setSingleShot(true);
        int fired = 0;
        QObject::connect(&timer, &ClockTimer::timeout, [&] { ++fired; });
        // A 1 ms real timer; QTRY_COMPARE keeps the event loop running until it fires.
        timer.start(1);
        QVERIFY(timer.isActive());
        QTRY_COMPARE(fired, 1);
        QVERIFY(!timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestClockTimer)
#include "tst_clocktimer.moc"
