/*
 * Runs macros in the real taskloom child process through the client's proxy, with MacroClass
 * objects whose signals an EventRecorder turns into an ordered list of event texts. initTestCase
 * builds one database of fixed macros and one TaskloomProcess that every test shares, so a test
 * that kills the child relies on the proxy starting a new one for later runs. start creates an
 * object, attaches a recorder and asks for a macro; run then waits for the end, collects the
 * events and frees or hands back the object. The tests check the events each macro raises, that
 * waits are kept or cut by cancelling, that a macro calling itself repeats, that one object's
 * handlers never overlap, and what a killed child leaves behind.
 */
#include "allactions.h"
#include "eventrecorder.h"
#include "macroclass.h"
#include "macrofixture.h"
#include "taskloomprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using Line = MacroFixture::Line;

namespace {

// Every packet line in these macros sends this packet unless it is given other bytes.
const QByteArray Packet = MacroFixture::packet(1, 1);
// The event text the client receives for Packet: "RS232command " followed by the packet bytes as
// lower-case hex.
const QString PacketEvent = QStringLiteral("RS232command ") + QString::fromLatin1(Packet.toHex());

// Sets any QString field of a copy of line through a pointer to member; withText({},
// &Line::subMacro, "Lobby") gives a line whose only action starts Lobby.
Line withText(Line line, QString Line::*field, const QString &value)
{
    line.*field = value;
    return line;
}

} // namespace

// taskloom as the client runs it: the real child process, a configuration database on disk, and
// the client's proxy, whose signals record every event in the order the client handles them.
class TestTaskloom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void macrosRaiseTheirEvents_data();
    void macrosRaiseTheirEvents();
    void waitsAreKept();
    void selfCallRepeatsUntilCancelled();
    void cancelBeforeTheRunEndsAtOnce();
    void cancelDuringALongWait();
    void handlersRunOneAtATimeInOrder();
    void killingTaskloomMidRunFreesEveryObject();

private:
    // Runs one macro to its end and returns its events.
    QStringList run(const QString &name, MacroClass **keep = nullptr);
    // Creates an object owned by the test, attaches a recorder that the caller receives, and
    // starts the named macro with the fixture's database.
    MacroClass *start(const QString &name, EventRecorder **recorder);

    // The directory, database and proxy live for the whole test case; each macro below is added
    // once and shared by all tests.
    QTemporaryDir m_dir;
    std::unique_ptr<MacroFixture> m_fixture;
    std::unique_ptr<TaskloomProcess> m_process;
};

void TestTaskloom::initTestCase()
{
    m_fixture = std::make_unique<MacroFixture>(m_dir.filePath(QStringLiteral("vantorel.db")));
    QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));

    // One line carrying all nine actions, with a 1 ms delay.
    Line all = MacroFixture::packetLine(Packet, 0.001);
    all.subMacro = AllActions::SubMacro;
    all.wavFile = AllActions::WavFile;
    all.rollCall = AllActions::RollCall;
    all.cancelMacro = AllActions::CancelMacro;
    all.emailName = AllActions::Email;
    all.disableMacro = AllActions::DisableMacro;
    all.enableMacro = AllActions::EnableMacro;
    all.treeViewId = AllActions::TreeView_ID;
    // The length is given explicitly so that the zero bytes stay in the packet.
    QByteArray highBytes("\x5c\x00\xff\x80\x7f\x0d\x0a\x00", 8);
    Line empty;
    // A line with no action and only a 20 ms delay, so the first line of Steps raises nothing but
    // its wait.
    empty.delaySeconds = 0.02;

    // Its only line waits 5 s; macrosRaiseTheirEvents shows that this last wait is announced but
    // not waited out.
    QVERIFY(m_fixture->addMacro("Lobby", {MacroFixture::packetLine(Packet, 5)}));
    QVERIFY(m_fixture->addMacro("Everything", {all}));
    QVERIFY(m_fixture->addMacro("Bytes", {MacroFixture::packetLine(highBytes)}));
    QVERIFY(m_fixture->addMacro(
        "Steps", {empty, MacroFixture::packetLine(Packet, 0.011), MacroFixture::packetLine(Packet)}));
    QVERIFY(m_fixture->addMacro("Empty", {}));
    QVERIFY(m_fixture->addMacro("O'Brien's Hall", {withText({}, &Line::subMacro, "Lobby")}));
    QVERIFY(m_fixture->addMacro("Pause",
                                {MacroFixture::packetLine(Packet, 0.3), MacroFixture::packetLine(Packet)}));
    // The second line starts the same macro, so Loop runs until it is cancelled.
    QVERIFY(m_fixture->addMacro("Loop",
                                {MacroFixture::packetLine(Packet), withText({}, &Line::subMacro, "Loop")}));
    // A one-hour wait between two packets, used for cancelling and killing mid-run.
    QVERIFY(m_fixture->addMacro("Long",
                                {MacroFixture::packetLine(Packet, 3600), MacroFixture::packetLine(Packet)}));

    m_process = std::make_unique<TaskloomProcess>();
}

void TestTaskloom::cleanupTestCase()
{
    // The proxy, and with it the child, is released before the database fixture.
    m_process.reset();
    m_fixture.reset();
}

MacroClass *TestTaskloom::start(const QString &name, EventRecorder **recorder)
{
    // Parenting to the test object frees any object that a test does not delete itself.
    MacroClass *object = m_process->createObject(this);
    *recorder = new EventRecorder(object);
    object->RunMacro(name, m_fixture->path());
    return object;
}

QStringList TestTaskloom::run(const QString &name, MacroClass **keep)
{
    EventRecorder *recorder = nullptr;
    MacroClass *object = start(name, &recorder);
    // On timeout this only warns and returns the events collected so far, so the caller's
    // comparison shows what was missing.
    if (!QTest::qWaitFor([recorder] { return recorder->hasEnded(); }, 10000))
        qWarning("macro %s did not end", qPrintable(name));
    const QStringList events = recorder->events;
    if (keep)
        *keep = object;
    else
        delete object;
    return events;
}

void TestTaskloom::macrosRaiseTheirEvents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("packet and a 5 s wait on the last line, not kept")
        << "Lobby"
        << QStringList{"1 executes Corvessa String", PacketEvent, "1 waits for 5 seconds", "processcomplete"};
    QTest::newRow("all nine actions in their order")
        << "Everything" << AllActions::events(PacketEvent) + QStringList{"processcomplete"};
    QTest::newRow("packet bytes 0-255 reach the client untouched")
        << "Bytes"
        << QStringList{"1 executes Corvessa String", "RS232command 5c00ff807f0d0a00", "processcomplete"};
    QTest::newRow("wait texts only above 10 ms, numbered by line")
        << "Steps"
        << QStringList{"1 waits for 0.02 seconds",
                       "2 executes Corvessa String",
                       PacketEvent,
                       "2 waits for 0.011 seconds",
                       "3 executes Corvessa String",
                       PacketEvent,
                       "processcomplete"};
    QTest::newRow("a macro without lines") << "Empty" << QStringList{"processcomplete"};
    QTest::newRow("no such macro") << "Nobody" << QStringList{"processcomplete"};
    QTest::newRow("name in other letter case, with quotes")
        << "o'brien's HALL" << QStringList{"1 starts macro Lobby", "SubMacro Lobby", "processcomplete"};
}

void TestTaskloom::macrosRaiseTheirEvents()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QElapsedTimer clock;
    clock.start();
    MacroClass *object = nullptr;
    QCOMPARE(run(name, &object), expected);
    // The object keeps the name exactly as it was asked for, even when the stored name differs in
    // case.
    QCOMPARE(object->ThisMacrosName(), name);
    QVERIFY(object->hasCompleted());
    delete object;
    // The whole row, including Lobby, must end well within 4 s, which proves that the 5 s wait on
    // Lobby's last line was skipped.
    QVERIFY2(clock.elapsed() < 4000, "the last line's wait was kept");
}

void TestTaskloom::waitsAreKept()
{
    EventRecorder *recorder = nullptr;
    QElapsedTimer clock;
    qint64 firstPacket = -1;
    qint64 secondPacket = -1;
    std::unique_ptr<MacroClass> object(start(QStringLiteral("Pause"), &recorder));
    recorder->onEvent = [&](const QString &event) {
        if (event == PacketEvent)
            (firstPacket < 0 ? firstPacket : secondPacket) = clock.elapsed();
    };
    // Only the gap between the two packet times is checked, so starting the clock after RunMacro
    // does not matter.
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasEnded(), 5000);
    QCOMPARE(recorder->events,
             (QStringList{"1 executes Corvessa String", PacketEvent, "1 waits for 0.3 seconds",
                          "2 executes Corvessa String", PacketEvent, "processcomplete"}));
    // 0.3 s wait with 5 ms tolerance for timer granularity.
    QVERIFY2(secondPacket - firstPacket >= 295, qPrintable(QString::number(secondPacket - firstPacket)));
}

void TestTaskloom::selfCallRepeatsUntilCancelled()
{
    EventRecorder *recorder = nullptr;
    std::unique_ptr<MacroClass> object(start(QStringLiteral("Loop"), &recorder));
    MacroClass *raw = object.get();
    recorder->onEvent = [recorder, raw](const QString &event) {
        // The cancel is set on the third "calls itself", so exactly three rounds run before the
        // end.
        if (event == QLatin1String("1 calls itself") && recorder->count(event) == 3)
            raw->setCancelMe(true);
    };
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasEnded(), 5000);
    const QStringList once{"1 executes Corvessa String", PacketEvent, "1 calls itself"};
    // The cancel is written while the object waits for its "calls itself" to be acknowledged.
    QCOMPARE(recorder->events, once + once + once + QStringList{"processcomplete"});
}

void TestTaskloom::cancelBeforeTheRunEndsAtOnce()
{
    std::unique_ptr<MacroClass> object(m_process->createObject());
    EventRecorder recorder(object.get());
    object->setCancelMe(true);
    object->RunMacro(QStringLiteral("Lobby"), m_fixture->path());
    QTRY_VERIFY(recorder.hasEnded());
    QCOMPARE(recorder.events, QStringList{"processcomplete"});
    // The cancel flag is still set after the run has ended.
    QVERIFY(object->CancelMe());
}

void TestTaskloom::cancelDuringALongWait()
{
    EventRecorder *recorder = nullptr;
    std::unique_ptr<MacroClass> object(start(QStringLiteral("Long"), &recorder));
    QTRY_VERIFY(recorder->events.contains(QStringLiteral("1 waits for 3600 seconds")));
    QElapsedTimer clock;
    clock.start();
    object->setCancelMe(true);
    // Setting the cancel a second time must not change the outcome.
    object->setCancelMe(true);
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasEnded(), 2000);
    // Cancelling must cut the one-hour wait short, ending within a second.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(recorder->events, (QStringList{"1 executes Corvessa String", PacketEvent,
                                            "1 waits for 3600 seconds", "processcomplete"}));
}

void TestTaskloom::handlersRunOneAtATimeInOrder()
{
    // Several macros at once: a handler that lets events run (as sending on the serial bus does)
    // may see other objects' events nested, but never a second event of its own object.
    QList<EventRecorder *> recorders;
    QList<MacroClass *> objects;
    QHash<MacroClass *, int> inside;
    bool overlapped = false;
    for (int i = 0; i < 5; ++i) {
        EventRecorder *recorder = nullptr;
        MacroClass *object = start(QStringLiteral("Steps"), &recorder);
        // inside counts, per object, how many of its handlers are running; a count above zero on
        // entry means the object's events overlapped.
        recorder->onEvent = [&, object](const QString &event) {
            if (inside[object]++ > 0)
                overlapped = true;
            if (event == PacketEvent)
                QCoreApplication::processEvents();
            --inside[object];
        };
        recorders.append(recorder);
        objects.append(object);
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(recorders.cbegin(), recorders.cend(),
                                         [](const EventRecorder *r) { return r->hasEnded(); }),
                             10000);
    QVERIFY(!overlapped);
    for (const EventRecorder *recorder : std::as_const(recorders)) {
        QCOMPARE(recorder->count(QStringLiteral("processcomplete")), 1);
        QCOMPARE(recorder->events.last(), QStringLiteral("processcomplete"));
        // Each object raises exactly the seven events of Steps, ending with processcomplete.
        QCOMPARE(recorder->events.size(), 7);
    }
    qDeleteAll(objects);
}

void TestTaskloom::killingTaskloomMidRunFreesEveryObject()
{
    QList<EventRecorder *> recorders;
    QList<MacroClass *> objects;
    for (int i = 0; i < 3; ++i) {
        EventRecorder *recorder = nullptr;
        objects.append(start(QStringLiteral("Long"), &recorder));
        recorders.append(recorder);
    }
    for (EventRecorder *recorder : std::as_const(recorders))
        QTRY_VERIFY(recorder->events.contains(QStringLiteral("1 waits for 3600 seconds")));
    QSignalSpy stopped(m_process.get(), &TaskloomProcess::stopped);
    const qint64 pid = m_process->processId();
    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(stopped.wait(5000));
    for (EventRecorder *recorder : std::as_const(recorders)) {
        // Each running object ends with serverLost and never gets processcomplete.
        QCOMPARE(recorder->events.last(), QStringLiteral("serverLost"));
        QCOMPARE(recorder->count(QStringLiteral("processcomplete")), 0);
    }
    qDeleteAll(objects);
    // A new taskloom runs the next macro.
    QCOMPARE(run(QStringLiteral("Empty")), QStringList{"processcomplete"});
    // run used the shared proxy, which started a new child with a new process id.
    QVERIFY(m_process->processId() != pid);
}

QTEST_GUILESS_MAIN(TestTaskloom)
#include "tst_taskloom.moc"
