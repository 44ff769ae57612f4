/*
 * Tests the macro queue, the dispatcher and its thirty macro slots on a runtime whose macros run
 * in a real taskloom process. Most tests stop the timer and call tick() so that each start can be
 * checked, while a few let the timer run and wait with QTRY. Each test makes its own fixture; a
 * long macro holds its slot until it is cancelled, so slot counts stay steady between checks.
 * Results are read from the monitor lines ("origin|macro|comment"), the queue and the names and
 * objects held in the slots.
 */
#include "macroclass.h"
#include "runtimefixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The queue, the dispatcher and the thirty slots, with the real taskloom behind them.
class TestMacroDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void monitorLines_data();
    void monitorLines();
    void emptyQueueWritesNothing();
    void threeNamesStartOnThreeTicks();
    void timerTicksOnlyWhileNamesWait();
    void runningCopyIsAskedToStop();
    void copyUnderOtherLetterCaseRunsBeside();
    void thirtyFirstMacroIsDropped();
    void cancelAllReachesEveryMacro();
    void killedTaskloomFreesItsSlots();
    void systemRestartStartsTheRefreshProgram();
    void systemRestartWithoutRefreshProgramIsAName();
    void slotWaitEndsWhenTheMacrosEnd();
};

void TestMacroDispatcher::monitorLines_data()
{
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("line");

    QTest::newRow("started") << "Lobby"
                             << "System|Lobby|Macro Started !";
    // Lookup ignores letter case, but the line and the slot carry the name as it was queued.
    QTest::newRow("found whatever the letter case, shown as queued") << "LOBBY"
                                                                     << "System|LOBBY|Macro Started !";
    QTest::newRow("disabled") << "Night"
                              << "Warning **|Night|Attempted to start but is Disabled !";
    // Only the lower-case "startup" gets the System line; "Startup" in the next row is treated
    // like any other missing name.
    QTest::newRow("startup missing") << "startup"
                                     << "System|startup|There is no 'Startup' Macro";
    QTest::newRow("Startup is another name") << "Startup"
                                             << "ERROR ***|Startup|Attempted to Start but Does not exist !";
    QTest::newRow("not found") << "Hall"
                               << "ERROR ***|Hall|Attempted to Start but Does not exist !";
    QTest::newRow("empty name") << ""
                                << "ERROR ***||Attempted to Start but Does not exist !";
    // Quotes and SQL text are looked up as literal names and start nothing.
    QTest::newRow("a quote is part of the name")
        << "O'Brien"
        << "ERROR ***|O'Brien|Attempted to Start but Does not exist !";
    QTest::newRow("SQL text is only a name")
        << "x' OR '1'='1"
        << "ERROR ***|x' OR '1'='1|Attempted to Start but Does not exist !";
}

void TestMacroDispatcher::monitorLines()
{
    QFETCH(QString, queued);
    QFETCH(QString, line);
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Lobby")));
    // Night is added with the last argument false, and the "disabled" row expects it to be
    // refused.
    QVERIFY(f.db().addMacro(QStringLiteral("Night"), {RuntimeFixture::waitLine(0)}, false));
    f.tickByHand();

    f.runtime().RunMacro(queued);
    // A single tick handles the single queued name, whatever the outcome.
    f.tick();
    QCOMPARE(f.lines, QStringList{line});
    QVERIFY(f.runtime().dispatcher().queue().isEmpty());
    const bool started = line.endsWith(QLatin1String("Macro Started !"));
    QCOMPARE(f.runtime().macroSlots().occupiedCount(), started ? 1 : 0);
    // Only a started name takes a slot, and the first slot is the one taken.
    QCOMPARE(f.runtime().macroSlots().name(1), started ? queued : QString());
}

void TestMacroDispatcher::emptyQueueWritesNothing()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.tickByHand();
    for (int i = 0; i < 3; ++i)
        f.tick();
    QVERIFY(f.lines.isEmpty());
    QVERIFY(f.runtime().allSlotsFree());
    // The taskloom process is not started while no macro has run.
    QVERIFY(!f.runtime().taskloom().isRunning());
}

void TestMacroDispatcher::threeNamesStartOnThreeTicks()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    for (const char *name : {"A", "B", "C"})
        QVERIFY(f.addLongMacro(QString::fromLatin1(name)));
    f.tickByHand();
    MacroSlots &slots_ = f.runtime().macroSlots();

    f.runtime().RunMacro(QStringLiteral("A"));
    f.runtime().RunMacro(QStringLiteral("B"));
    f.runtime().RunMacro(QStringLiteral("C"));
    // Each tick takes one name from the head of the queue and puts it in the lowest free slot.
    for (int tick = 1; tick <= 3; ++tick) {
        f.tick();
        QCOMPARE(f.runtime().dispatcher().queue().size(), 3 - tick);
        QCOMPARE(slots_.occupiedCount(), tick);
    }
    QCOMPARE((QStringList{slots_.name(1), slots_.name(2), slots_.name(3)}), (QStringList{"A", "B", "C"}));
    QCOMPARE(slots_.object(2)->ThisMacrosName(), QStringLiteral("B"));
    QCOMPARE(f.lines, (QStringList{"System|A|Macro Started !", "System|B|Macro Started !",
                                   "System|C|Macro Started !"}));
}

// An idle client is not woken every 10 ms: the dispatcher's timer runs from the first queued name
// until a tick finds the queue empty, and names queued later start it again.
void TestMacroDispatcher::timerTicksOnlyWhileNamesWait()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    for (const char *name : {"A", "B", "C"})
        QVERIFY(f.addLongMacro(QString::fromLatin1(name)));
    MacroDispatcher &dispatcher = f.runtime().dispatcher();
    // The fixture has not stopped the timer here, and it does not run until a name is queued.
    QVERIFY(!dispatcher.macroCueTimer().isActive());

    f.runtime().RunMacro(QStringLiteral("A"));
    f.runtime().RunMacro(QStringLiteral("B"));
    QVERIFY(dispatcher.macroCueTimer().isActive());
    // Real timer ticks start the names, so the test waits up to 10 s for them.
    QTRY_COMPARE_WITH_TIMEOUT(f.runtime().macroSlots().occupiedCount(), 2, 10000);
    QTRY_VERIFY(!dispatcher.macroCueTimer().isActive());
    QCOMPARE(f.runtime().macroSlots().name(2), QStringLiteral("B"));

    f.runtime().RunMacro(QStringLiteral("C"));
    QTRY_COMPARE_WITH_TIMEOUT(f.runtime().macroSlots().name(3), QStringLiteral("C"), 10000);
    QTRY_VERIFY(!dispatcher.macroCueTimer().isActive());
    QVERIFY(dispatcher.queue().isEmpty());
}

void TestMacroDispatcher::runningCopyIsAskedToStop()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Lobby")));
    f.tickByHand();
    MacroSlots &slots_ = f.runtime().macroSlots();

    f.runtime().RunMacro(QStringLiteral("Lobby"));
    f.runtime().RunMacro(QStringLiteral("Lobby"));
    f.tick();
    MacroClass *first = slots_.object(1);
    QVERIFY(first && !first->CancelMe());
    // The second tick finds Lobby already running under the same spelling.
    f.tick();
    // The first copy is asked to stop and keeps its slot; the second starts beside it.
    QVERIFY(first->CancelMe());
    QCOMPARE(slots_.object(1), first);
    QCOMPARE(slots_.name(2), QStringLiteral("Lobby"));
    QVERIFY(!slots_.object(2)->CancelMe());

    // Its row empties when its end has been handled, not before.
    QTRY_VERIFY_WITH_TIMEOUT(f.lines.contains(QStringLiteral("System|Lobby|Macro Ended !")), 10000);
    QCOMPARE(slots_.name(1), QString());
    QVERIFY(slots_.isFree(1));
    QCOMPARE(slots_.name(2), QStringLiteral("Lobby"));
    // Only the cancelled copy ends; the second copy keeps running.
    QCOMPARE(f.lines.count(QStringLiteral("System|Lobby|Macro Ended !")), 1);
}

void TestMacroDispatcher::copyUnderOtherLetterCaseRunsBeside()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Lobby")));
    f.tickByHand();
    f.runtime().RunMacro(QStringLiteral("Lobby"));
    f.runtime().RunMacro(QStringLiteral("LOBBY"));
    f.tick();
    f.tick();
    // The running-copy check is exact about letter case, so "LOBBY" leaves "Lobby" running and
    // takes slot 2.
    QVERIFY(!f.runtime().macroSlots().object(1)->CancelMe());
    QCOMPARE(f.runtime().macroSlots().name(2), QStringLiteral("LOBBY"));
}

void TestMacroDispatcher::thirtyFirstMacroIsDropped()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    for (int m = 1; m <= 31; ++m)
        QVERIFY(f.addLongMacro(QStringLiteral("Long %1").arg(m)));
    f.tickByHand();
    MacroSlots &slots_ = f.runtime().macroSlots();
    for (int m = 1; m <= 31; ++m)
        f.runtime().RunMacro(QStringLiteral("Long %1").arg(m));
    for (int m = 1; m <= 30; ++m)
        f.tick();
    QCOMPARE(slots_.occupiedCount(), 30);
    // firstFree gives 0 when no slot is free.
    QCOMPARE(slots_.firstFree(), 0);
    f.lines.clear();

    // The 31st name finds every slot taken and is dropped with one error line instead of waiting
    // in the queue.
    f.tick();
    QCOMPARE(f.lines.size(), 1);
    QVERIFY2(f.lines.first().startsWith(
                 QLatin1String("ERROR ***|Long 31|Attempted to start but all 30 macro slots")),
             qPrintable(f.lines.first()));
    QVERIFY(f.runtime().dispatcher().queue().isEmpty());
    QCOMPARE(slots_.name(30), QStringLiteral("Long 30"));

    // A slot that frees later starts nothing: the name is gone.
    f.runtime().CancelThisMacro(QStringLiteral("long 7"));
    QTRY_VERIFY_WITH_TIMEOUT(slots_.isFree(7), 10000);
    f.tick();
    QVERIFY(slots_.isFree(7));
    QVERIFY(!f.lines.join(QLatin1Char('\n')).contains(QLatin1String("Long 31|Macro Started !")));
}

void TestMacroDispatcher::cancelAllReachesEveryMacro()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // "Cancel All" passes no name to spare: a macro called "All" stops with the rest.
    QVERIFY(f.startLongMacros({QStringLiteral("All"), QStringLiteral("Lobby"), QStringLiteral("Hall")}));
    QCOMPARE(f.runtime().macroSlots().occupiedCount(), 3);
    f.runtime().RunMacro(QStringLiteral("Lobby")); // still queued: not cancelled

    // Queued names are not cancelled; only running macros end.
    f.runtime().CancelAllMacros();
    QTRY_VERIFY_WITH_TIMEOUT(f.runtime().allSlotsFree(), 10000);
    for (const char *name : {"All", "Lobby", "Hall"})
        QVERIFY(f.lines.contains(QStringLiteral("System|%1|Macro Ended !").arg(QString::fromLatin1(name))));
    QCOMPARE(f.runtime().dispatcher().queue(), QStringList{"Lobby"});
    f.tick();
    // The name that waited in the queue takes slot 1, the first one free after the cancel.
    QCOMPARE(f.runtime().macroSlots().name(1), QStringLiteral("Lobby"));
}

void TestMacroDispatcher::killedTaskloomFreesItsSlots()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.startLongMacros({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    const qint64 pid = f.runtime().taskloom().processId();
    QVERIFY(pid > 0);
    f.lines.clear();

    // Kills the taskloom process so that the runtime has to notice the loss of every running
    // macro.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.runtime().allSlotsFree(), 10000);
    QCOMPARE(f.lines.size(), 3);
    // The three lines may arrive in any order, so they are sorted before being matched to A, B and
    // C.
    f.lines.sort();
    for (int k = 1; k <= 3; ++k) {
        QVERIFY2(f.lines.at(k - 1).startsWith(QStringLiteral("ERROR ***|%1|").arg(QChar(u'A' + (k - 1)))),
                 qPrintable(f.lines.at(k - 1)));
        QVERIFY(f.lines.at(k - 1).contains(QLatin1String("taskloom")));
        QVERIFY(f.runtime().macroSlots().name(k).isEmpty());
    }

    // The next macro starts a new taskloom.
    f.runtime().RunMacro(QStringLiteral("A"));
    f.tick();
    QCOMPARE(f.runtime().macroSlots().name(1), QStringLiteral("A"));
    QVERIFY(f.runtime().taskloom().isRunning());
    // A new process id shows that a second taskloom was started rather than the old one reused.
    QVERIFY(f.runtime().taskloom().processId() != pid);
}

void TestMacroDispatcher::systemRestartStartsTheRefreshProgram()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Lobby")));
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString script = dir.filePath(QStringLiteral("refresh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script writes all its arguments into the file named by its first argument, which lets
    // the test read back exactly what it was given.
    file.write("#!/bin/sh\necho \"$@\" > \"$1\"\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    f.tickByHand();
    int closes = 0;
    // The second argument holds shell characters, which should reach the program as one plain
    // argument.
    f.runtime().dispatcher().setRefreshProgram(script, {marker, QStringLiteral("a; rm -rf x")});
    f.runtime().dispatcher().setCloseClient([&closes] { ++closes; });
    f.runtime().RunMacro(QStringLiteral("System Restart"));
    f.runtime().RunMacro(QStringLiteral("Lobby"));
    f.tick();
    // A single tick calls the close hook once and writes one line; Lobby is not started.
    QCOMPARE(closes, 1);
    QCOMPARE(f.lines.size(), 1);
    QVERIFY2(f.lines.first().startsWith(QLatin1String("System|System Restart|Refresh program")),
             qPrintable(f.lines.first()));
    // Started with its arguments as they are, never through a shell.
    QTRY_VERIFY(QFile::exists(marker));
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    // The file holds the marker path and the second argument, joined by one space and unchanged.
    QCOMPARE(ran.readAll().trimmed(), (marker + QStringLiteral(" a; rm -rf x")).toUtf8());

    // Names queued behind it never start.
    f.tick();
    QVERIFY(f.runtime().dispatcher().queue().isEmpty());
    QVERIFY(f.runtime().allSlotsFree());
    // The later tick empties the queue without starting Lobby or writing any line.
    QCOMPARE(f.lines.size(), 1);
}

void TestMacroDispatcher::systemRestartWithoutRefreshProgramIsAName()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.tickByHand();
    int closes = 0;
    // This path has no program, so "System Restart" falls through to an ordinary name lookup.
    f.runtime().dispatcher().setRefreshProgram(QStringLiteral("/nonexistent/vantorelrefreshproject"));
    f.runtime().dispatcher().setCloseClient([&closes] { ++closes; });
    f.runtime().RunMacro(QStringLiteral("System Restart"));
    f.tick();
    // The client is not closed: the name gets a warning about the refresh program and then the
    // usual not-found error.
    QCOMPARE(closes, 0);
    QCOMPARE(f.lines.size(), 2);
    QVERIFY(f.lines.at(0).startsWith(QLatin1String("Warning **|System Restart|The refresh program")));
    QCOMPARE(f.lines.at(1),
             QStringLiteral("ERROR ***|System Restart|Attempted to Start but Does not exist !"));
}

void TestMacroDispatcher::slotWaitEndsWhenTheMacrosEnd()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.startLongMacros({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Nothing asked them to stop: the wait gives up at its limit.
    QVERIFY(!f.runtime().waitForSlots(50));
    QCOMPARE(f.runtime().macroSlots().occupiedCount(), 3);

    f.runtime().CancelAllMacros();
    // After the cancel, the wait returns true once every slot is free, well within its 5000 ms
    // limit.
    QVERIFY(f.runtime().waitForSlots(5000));
    QVERIFY(f.runtime().allSlotsFree());
}

QTEST_GUILESS_MAIN(TestMacroDispatcher)
#include "tst_macrodispatcher.moc"
