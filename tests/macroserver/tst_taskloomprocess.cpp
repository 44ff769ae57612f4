/*
 * Tests TaskloomProcess, the proxy that starts the taskloom child program and creates MacroClass
 * objects served by it, with no database present. Each test makes its own proxy, creates objects
 * through it and watches their events with EventRecorder and the proxy's stopped signal with
 * QSignalSpy. The tests cover a macro whose lines cannot be loaded, a child killed with SIGKILL, a
 * child frozen with SIGSTOP, a program directory with no program in it, and destroying the proxy
 * while an object still exists.
 */
#include "eventrecorder.h"
#include "macroclass.h"
#include "taskloomprocess.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// The client's proxy and the real taskloom child process, without a database: how the proxy starts
// taskloom, what it reports when taskloom fails, and how a load failure still ends the macro.
class TestTaskloomProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unreadableDatabaseStillEndsWithProcesscomplete();
    void killedTaskloomReportsEveryObjectAndRestarts();
    void hungTaskloomIsGivenUp();
    void missingProgramIsReportedAfterCreation();
    void closingTheProxyEndsTaskloom();
};

void TestTaskloomProcess::initTestCase()
{
    // Fails early if the child program is not built, so later failures are not all caused by a
    // missing program.
    QVERIFY2(QFileInfo(TaskloomProcess::programPath()).isExecutable(),
             qPrintable(TaskloomProcess::programPath()));
}

void TestTaskloomProcess::unreadableDatabaseStillEndsWithProcesscomplete()
{
    TaskloomProcess process;
    std::unique_ptr<MacroClass> object(process.createObject());
    EventRecorder recorder(object.get());
    object->RunMacro(QStringLiteral("Lobby"), QStringLiteral("/nonexistent/master/vantorel.db"));
    // The name is set as soon as RunMacro is called, before any event arrives.
    QCOMPARE(object->ThisMacrosName(), QStringLiteral("Lobby"));
    QTRY_VERIFY(recorder.hasEnded());
    QCOMPARE(recorder.events.size(), 2);
    // A load failure is reported to the client as a server message naming the macro, followed by
    // the usual processcomplete.
    QVERIFY(recorder.events.at(0).startsWith(QStringLiteral("serverMessage The lines of macro \"Lobby\"")));
    QCOMPARE(recorder.events.at(1), QStringLiteral("processcomplete"));
    QVERIFY(object->hasCompleted());
    QCOMPARE(process.runningObjectCount(), 0);
    // The failed load finished the object, which is no longer counted, and the child keeps
    // running.
    QVERIFY(process.isRunning());
}

void TestTaskloomProcess::killedTaskloomReportsEveryObjectAndRestarts()
{
    TaskloomProcess process;
    QSignalSpy stopped(&process, &TaskloomProcess::stopped);
    QList<MacroClass *> objects;
    QList<EventRecorder *> recorders;
    for (int i = 0; i < 3; ++i) {
        // These three objects are never given a macro, so they are still counted as running when
        // the child is killed.
        objects.append(process.createObject(this));
        recorders.append(new EventRecorder(objects.last()));
    }
    // One object that has already completed is no longer held, so it is not reported.
    std::unique_ptr<MacroClass> done(process.createObject());
    EventRecorder doneRecorder(done.get());
    done->RunMacro(QStringLiteral("Lobby"), QStringLiteral("/nonexistent/vantorel.db"));
    QTRY_VERIFY(doneRecorder.hasEnded());

    const qint64 pid = process.processId();
    QVERIFY(pid > 0);
    // The completed object is not counted, only the three still waiting.
    QCOMPARE(process.runningObjectCount(), 3);
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(stopped.wait(5000));
    for (EventRecorder *recorder : std::as_const(recorders))
        QCOMPARE(recorder->events, QStringList{QStringLiteral("serverLost")});
    QVERIFY(objects.first()->isLost());
    QCOMPARE(doneRecorder.count(QStringLiteral("serverLost")), 0);
    QCOMPARE(process.runningObjectCount(), 0);
    QVERIFY(!process.isRunning());
    qDeleteAll(objects);

    // The next object starts a new taskloom.
    std::unique_ptr<MacroClass> next(process.createObject());
    EventRecorder nextRecorder(next.get());
    QVERIFY(process.isRunning());
    QVERIFY(process.processId() != pid);
    next->RunMacro(QStringLiteral("Lobby"), QStringLiteral("/nonexistent/vantorel.db"));
    QTRY_VERIFY(nextRecorder.hasEnded());
    QCOMPARE(nextRecorder.events.last(), QStringLiteral("processcomplete"));
    // The restart did not raise stopped a second time.
    QCOMPARE(stopped.count(), 1);
}

void TestTaskloomProcess::hungTaskloomIsGivenUp()
{
    TaskloomProcess process;
    // Short ping and answer times make the proxy give up on a frozen child within a fraction of a
    // second.
    process.setPingInterval(50);
    process.setAnswerTimeout(300);
    std::unique_ptr<MacroClass> object(process.createObject());
    EventRecorder recorder(object.get());
    QSignalSpy stopped(&process, &TaskloomProcess::stopped);
    const qint64 pid = process.processId();
    ::kill(pid_t(pid), SIGSTOP);
    QVERIFY(stopped.wait(5000));
    // The first argument of stopped carries the reason text.
    QVERIFY(stopped.at(0).at(0).toString().contains(QStringLiteral("did not answer")));
    QCOMPARE(recorder.events, QStringList{QStringLiteral("serverLost")});
    // The stopped process was killed, not left behind.
    QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
}

void TestTaskloomProcess::missingProgramIsReportedAfterCreation()
{
    QTemporaryDir emptyBin;
    const QByteArray previous = qgetenv("VANTOREL_BIN_DIR");
    // Points the proxy at an empty directory, restored right after createObject so later tests
    // find the program again.
    qputenv("VANTOREL_BIN_DIR", emptyBin.path().toUtf8());
    TaskloomProcess process;
    std::unique_ptr<MacroClass> object(process.createObject());
    qputenv("VANTOREL_BIN_DIR", previous);
    EventRecorder recorder(object.get());
    QSignalSpy lost(object.get(), &MacroClass::serverLost);
    // Told only once the caller has had the chance to store the object.
    QCOMPARE(lost.count(), 0);
    QVERIFY(lost.wait(2000));
    QVERIFY(lost.at(0).at(0).toString().contains(QStringLiteral("could not be started")));
    QVERIFY(!process.isRunning());
}

void TestTaskloomProcess::closingTheProxyEndsTaskloom()
{
    auto process = std::make_unique<TaskloomProcess>();
    std::unique_ptr<MacroClass> object(process->createObject());
    const qint64 pid = process->processId();
    QVERIFY(pid > 0);
    process.reset();
    // The child is gone right after the proxy is destroyed, with no waiting.
    QVERIFY(::kill(pid_t(pid), 0) != 0);
    // The object outlives its proxy harmlessly.
    object->setCancelMe(true);
}

QTEST_GUILESS_MAIN(TestTaskloomProcess)
#include "tst_taskloomprocess.moc"
