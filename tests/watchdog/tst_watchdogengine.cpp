#include "clock.h"
#include "watchdogclass.h"
#include "watchdogprogram.h"

#include <QSignalSpy>
#include <QTest>

// The watchdog object and the countdown on the pinned clock: the test moves time on to the
// millisecond, and the restart is only counted.
class TestWatchDogEngine : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        WatchDogProgram program;
        QSignalSpy warnings{&program, &WatchDogProgram::warningRequested};
        QSignalSpy ended{&program, &WatchDogProgram::ended};
        QStringList counted;

        Fixture()
        {
            Clock::setFake(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
            program.setRestart([](QString *) { return true; });
            QObject::connect(&program.countdown(), &WarningCountdown::counted,
                             [this](int s) { counted << QString::number(s); });
        }
        ~Fixture() { Clock::clearFake(); }
    };

private slots:
    void aNewObjectWatchesForAMinute()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        QVERIFY(object.Tmr.isActive());
        QCOMPARE(object.Tmr.interval(), 60000);
        QCOMPARE(f.program.countdown().TimeOut, 0);
        QCOMPARE(f.program.title(), QStringLiteral("WatchDog"));
        Clock::advance(59999);
        QCOMPARE(f.warnings.count(), 0);
        Clock::advance(1);
        QCOMPARE(f.warnings.count(), 1);
    }

    // Every pulse starts a full period again; the warning comes a full period after the last.
    void pulsesKeepItQuiet()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        QVERIFY(object.TimeOut(150).isEmpty());
        for (int i = 0; i < 20; ++i) {
            Clock::advance(149);
            QVERIFY(object.WatchDogPulse().isEmpty());
        }
        QCOMPARE(f.warnings.count(), 0);
        Clock::advance(149);
        QCOMPARE(f.warnings.count(), 0);
        Clock::advance(1);
        QCOMPARE(f.warnings.count(), 1);
    }

    // A period without a pulse: the warning, the countdown of one tick a second from the warning
    // length, the restart at the tick that shows 0, and no further tick after it.
    void aMissedPeriodWarnsThenRestarts()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        QVERIFY(object.SetHostName(QStringLiteral("Vantorel")).isEmpty());
        QVERIFY(object.SetUserWarningTimeout(3).isEmpty());
        QVERIFY(object.TimeOut(50).isEmpty());
        Clock::advance(50);
        QCOMPARE(f.warnings.count(), 1);
        QVERIFY(!object.Tmr.isActive());
        Clock::advance(2999);
        QCOMPARE(f.counted, QStringList({"2", "1"}));
        QCOMPARE(f.program.restartRequests(), 0);
        Clock::advance(1);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(f.counted, QStringList({"2", "1", "0"}));
        QVERIFY(!f.program.countdown().running());
        Clock::advance(60000);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(f.warnings.count(), 1);
        QCOMPARE(f.ended.count(), 0);
    }

    void withoutAWarningLengthTheFirstTickRestarts()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        object.TimeOut(20);
        Clock::advance(20);
        QCOMPARE(f.program.restartRequests(), 0);
        Clock::advance(1000);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(f.counted, QStringList({"-1"}));
    }

    // A pulse during the countdown restarts the period but not the warning: a further expiry
    // leaves the countdown's rhythm alone. After the restart request, the next expiry starts the
    // stopped countdown again, which asks once more at its first tick.
    void aPulseDoesNotStopTheCountdown()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        object.SetUserWarningTimeout(2);
        object.TimeOut(20);
        Clock::advance(20); // the countdown ticks at 1020 and 2020
        QCOMPARE(f.warnings.count(), 1);
        object.WatchDogPulse();
        QVERIFY(object.Tmr.isActive());
        Clock::advance(20);
        QCOMPARE(f.warnings.count(), 2);
        Clock::advance(980);
        QCOMPARE(f.counted, QStringList({"1"}));
        Clock::advance(1000);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(f.counted, QStringList({"1", "0"}));
        object.WatchDogPulse();
        Clock::advance(20);
        QCOMPARE(f.warnings.count(), 3);
        Clock::advance(1000);
        QCOMPARE(f.program.restartRequests(), 2);
        QCOMPARE(f.counted, QStringList({"1", "0", "-1"}));
    }

    void warningLength_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("countdown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("60") << qint64(60) << 60 << true;
        QTest::newRow("negative counts its magnitude") << qint64(-30) << 30 << true;
        QTest::newRow("above 60 counts 60") << qint64(90) << 60 << true;
        QTest::newRow("0") << qint64(0) << 0 << true;
        QTest::newRow("16-bit least") << qint64(-32768) << 60 << true;
        QTest::newRow("beyond 16 bits") << qint64(40000) << 7 << false;
    }

    void warningLength()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, countdown);
        QFETCH(bool, accepted);
        Fixture f;
        f.program.countdown().TimeOut = 7;
        WatchDogClass object(&f.program);
        QCOMPARE(object.SetUserWarningTimeout(seconds).isEmpty(), accepted);
        QCOMPARE(f.program.countdown().TimeOut, countdown);
    }

    // Any period up to a day is taken, above 65,535 ms too; a refused one leaves the period in
    // force running; 0 never expires.
    void periods_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("active");
        QTest::newRow("above 16 bits") << qint64(70000) << true << 70000 << true;
        QTest::newRow("a day") << qint64(86400000) << true << 86400000 << true;
        QTest::newRow("beyond a day") << qint64(86400001) << false << 60000 << true;
        QTest::newRow("negative") << qint64(-1) << false << 60000 << true;
        QTest::newRow("0 never expires") << qint64(0) << true << 60000 << false;
    }

    void periods()
    {
        QFETCH(qint64, ms);
        QFETCH(bool, accepted);
        QFETCH(int, interval);
        QFETCH(bool, active);
        Fixture f;
        WatchDogClass object(&f.program);
        QCOMPARE(object.TimeOut(ms).isEmpty(), accepted);
        QCOMPARE(object.Tmr.isActive(), active);
        if (active)
            QCOMPARE(object.Tmr.interval(), interval);
        object.WatchDogPulse();
        QCOMPARE(object.Tmr.isActive(), active);
    }

    void closeMeEndsWithoutRestart()
    {
        Fixture f;
        WatchDogClass object(&f.program);
        object.SetUserWarningTimeout(1);
        object.TimeOut(10);
        Clock::advance(10);
        QCOMPARE(f.warnings.count(), 1);
        object.CloseMe();
        QCOMPARE(f.ended.count(), 1);
        QVERIFY(!f.program.countdown().running());
        Clock::advance(5000);
        QCOMPARE(f.program.restartRequests(), 0);
    }

    // A restart that cannot be asked for leaves the window counting nothing; the program goes on.
    void aFailedRestartIsLogged()
    {
        Fixture f;
        f.program.setRestart([](QString *error) {
            *error = QStringLiteral("The restart command could not be started: nothing");
            return false;
        });
        QSignalSpy log(&f.program, &WatchDogProgram::logLine);
        WatchDogClass object(&f.program);
        object.TimeOut(10);
        Clock::advance(1010);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(log.last().at(0).toString(),
                 QStringLiteral("The restart command could not be started: nothing"));
        QCOMPARE(f.ended.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWatchDogEngine)
#include "tst_watchdogengine.moc"
