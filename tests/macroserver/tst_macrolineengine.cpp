/*
 * Drives MacroLineEngine on the test thread and compares the text of every event it raises against
 * expected lists. RecordingEvents implements MacroEvents, storing each call as one text and
 * counting any that arrive after processcomplete. Run owns the recorder, the cancel flag and the
 * engine, collects each interval announced through tmrArmed, and go starts a macro and waits for
 * ended. The tests cover line order, wait texts and their locale, scaled timer intervals, long
 * waits split into pieces, self-calls, and cancelling before, during and after a line's actions.
 */
#include "allactions.h"
#include "macroevents.h"
#include "macrolineengine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Records every event as one text; "n text" for RunningCommandnumber.
class RecordingEvents : public MacroEvents
{
public:
    QStringList events;
    // Counts events recorded once processcomplete is already present; the tests expect 0, so
    // nothing may follow the end.
    int afterComplete = 0;
    // Runs after each event is recorded, as a client handler would while the engine waits.
    std::function<void(const QString &)> onEvent;

    void RS232command(const QByteArray &rs232string) override { add("RS232command " + rs232string.toHex()); }
    void processcomplete() override { add(QStringLiteral("processcomplete")); }
    void WavFile(const QString &WavFile) override { add("WavFile " + WavFile); }
    void SubMacro(const QString &SubMacro) override { add("SubMacro " + SubMacro); }
    void CancelMacro(const QString &CancelMacro) override { add("CancelMacro " + CancelMacro); }
    void Email(const QString &Email) override { add("Email " + Email); }
    void RollCall(const QString &RollCall) override { add("RollCall " + RollCall); }
    void EnableMacro(const QString &macroname, bool TrueFalse) override
    {
        add(QStringLiteral("EnableMacro %1 %2").arg(macroname, TrueFalse ? "true" : "false"));
    }
    void RunningCommandnumber(int commandnumber, const QString &Command) override
    {
        add(QString::number(commandnumber) + ' ' + Command);
    }
    void PlanViewNav(qint32 TreeView_ID) override { add("PlanViewNav " + QString::number(TreeView_ID)); }

private:
    void add(const QString &event)
    {
        // Checked before the append, so processcomplete itself is not counted.
        if (events.contains(QStringLiteral("processcomplete")))
            ++afterComplete;
        events.append(event);
        if (onEvent)
            onEvent(event);
    }
};

MacroLineRecord packetLine(int delayMs = 0)
{
    MacroLineRecord line;
    line.RS232String = QByteArray::fromHex("1c01006500ff00");
    // Seven bytes from hex plus 0x7f, eight in all; Packet below is their lowercase hex as the
    // recorder writes it.
    line.RS232String.append(char(0x7f));
    line.DelayMs = delayMs;
    return line;
}

const QString Packet = QStringLiteral("RS232command 1c01006500ff007f");

// Runs the engine on this thread until processcomplete.
struct Run
{
    RecordingEvents events;
    // The engine holds a reference to this flag; setting it from an onEvent handler asks the
    // engine to stop.
    std::atomic<bool> cancelMe{false};
    MacroLineEngine engine{events, cancelMe};
    QList<int> armed;
    qint64 elapsedMs = 0;

    // timeScale shrinks the real timer intervals while armed keeps the engine's unscaled ones: at
    // 0.001 a 60000 ms wait is armed as 60000 but passes in about 60 ms.
    explicit Run(double timeScale = 1.0)
    {
        engine.setTimeScale(timeScale);
        QObject::connect(&engine, &MacroLineEngine::tmrArmed, [this](int ms) { armed.append(ms); });
    }

    bool go(const QString &name, const MacroLines &lines, int timeoutMs = 5000)
    {
        // The spy is made before start, so an ended emitted at once is still caught.
        QSignalSpy ended(&engine, &MacroLineEngine::ended);
        QElapsedTimer clock;
        clock.start();
        engine.start(name, lines);
        // wait spins the event loop, which lets the engine's timers fire on this thread.
        const bool done = ended.wait(timeoutMs);
        elapsedMs = clock.elapsed();
        // Fails on a timeout and also if more than one ended arrived by the time the wait
        // returned.
        return done && ended.count() == 1;
    }
};

} // namespace

class TestMacroLineEngine : public QObject
{
    Q_OBJECT

private slots:
    void linesBecomeEventsInOrder_data();
    void linesBecomeEventsInOrder();
    void waitTexts_data();
    void waitTexts();
    void waitsAreKeptAsTimerIntervals();
    void longWaitContinuesWithoutRepeatingTheLine();
    void selfCallRestartsUntilCancelled();
    void cancelBeforeTheFirstLine();
    void cancelDuringALineFinishesItsActionsOnly();
    void cancelDuringALongWaitEndsWithinProgressTick();
};

void TestMacroLineEngine::linesBecomeEventsInOrder_data()
{
    QTest::addColumn<MacroLines>("lines");
    QTest::addColumn<QStringList>("expected");

    // Even an empty macro must raise processcomplete.
    QTest::newRow("no lines") << MacroLines{} << QStringList{"processcomplete"};

    // The wait text is raised, but the engine does not sleep the 5 s; the elapsed check in the
    // test below proves it.
    QTest::newRow("packet and a 5 s wait on the last line, which is not kept")
        << MacroLines{packetLine(5000)}
        << QStringList{"1 executes Corvessa String", Packet, "1 waits for 5 seconds", "processcomplete"};

    MacroLineRecord all = packetLine(0);
    all.SubMacro = AllActions::SubMacro;
    all.WAVFile = AllActions::WavFile;
    all.RollCall = AllActions::RollCall;
    all.CancelMacro = AllActions::CancelMacro;
    all.EmailName = AllActions::Email;
    all.DisableMacro = AllActions::DisableMacro;
    all.EnableMacro = AllActions::EnableMacro;
    all.TreeView_ID = AllActions::TreeView_ID;
    QTest::newRow("all nine actions in their fixed order")
        << MacroLines{all} << AllActions::events(Packet) + QStringList{"processcomplete"};

    MacroLineRecord otherCase;
    otherCase.SubMacro = "LOBBY";
    // Self-call detection compares case-sensitively, so "LOBBY" in macro "Lobby" is started as a
    // sub-macro.
    QTest::newRow("own name in other letter case is an ordinary sub-macro")
        << MacroLines{otherCase} << QStringList{"1 starts macro LOBBY", "SubMacro LOBBY", "processcomplete"};

    MacroLineRecord empty;
    MacroLineRecord waitOnly;
    waitOnly.DelayMs = 20;
    QTest::newRow("empty lines raise only a wait text above 10 ms")
        << MacroLines{empty, waitOnly, packetLine()}
        << QStringList{"2 waits for 0.02 seconds", "3 executes Corvessa String", Packet, "processcomplete"};

    MacroLineRecord nine, ten, eleven;
    nine.DelayMs = 9;
    ten.DelayMs = 10;
    eleven.DelayMs = 11;
    // The threshold is strict: 10 ms is silent, 11 ms raises "0.011 seconds".
    QTest::newRow("9 and 10 ms waits have no text, 11 ms has")
        << MacroLines{nine, ten, eleven, packetLine()}
        << QStringList{"3 waits for 0.011 seconds", "4 executes Corvessa String", Packet, "processcomplete"};
}

void TestMacroLineEngine::linesBecomeEventsInOrder()
{
    QFETCH(MacroLines, lines);
    QFETCH(QStringList, expected);
    Run run;
    QVERIFY(run.go(QStringLiteral("Lobby"), lines));
    QCOMPARE(run.events.events, expected);
    QCOMPARE(run.events.afterComplete, 0);
    // The last line's wait is not kept.
    QVERIFY2(run.elapsedMs < 2000, qPrintable(QString::number(run.elapsedMs)));
}

void TestMacroLineEngine::waitTexts_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction") << 1500 << "en_GB"
                              << "waits for 1.5 seconds";
    QTest::newRow("whole minute") << 60000 << "en_GB"
                                  << "waits for 60 seconds";
    QTest::newRow("one millisecond") << 1 << "en_GB"
                                     << "waits for 0.001 seconds";
    // 1234560 ms gives 1234.56, with no thousands separator and the last zero of .560 dropped.
    QTest::newRow("no grouping, trailing zero dropped") << 1234560 << "en_GB"
                                                        << "waits for 1234.56 seconds";
    // The separator comes from the locale passed in: de_DE writes 1,5.
    QTest::newRow("regional decimal separator") << 1500 << "de_DE"
                                                << "waits for 1,5 seconds";
}

void TestMacroLineEngine::waitTexts()
{
    QFETCH(int, ms);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(MacroLineEngine::waitText(ms, QLocale(locale)), expected);
}

void TestMacroLineEngine::waitsAreKeptAsTimerIntervals()
{
    // Real intervals are a thousandth of the engine's, so a minute passes in 60 ms.
    Run run(0.001);
    MacroLines lines;
    // Waits on both sides of each threshold: 10 ms, one minute, and just over a minute.
    for (int ms : {0, 9, 10, 11, 60000, 60001, 120000})
        lines.append(packetLine(ms));
    QVERIFY(run.go(QStringLiteral("Stairs"), lines));
    // First tick at 1 ms; waits below 10 ms become 1 ms; no interval exceeds a minute; the last
    // line's long wait is visited in pieces and the macro ends once a minute or less is left.
    QCOMPARE(run.armed, (QList<int>{1, 1, 1, 10, 11, 60000, 60000, 1, 60000, 60000}));
    const QStringList texts = run.events.events.filter(QStringLiteral("waits for"));
    QCOMPARE(texts,
             (QStringList{"4 waits for 0.011 seconds", "5 waits for 60 seconds", "6 waits for 60.001 seconds",
                          "6 waits for 0.001 seconds", "7 waits for 120 seconds", "7 waits for 60 seconds"}));
    QCOMPARE(run.events.events.last(), QStringLiteral("processcomplete"));
}

void TestMacroLineEngine::longWaitContinuesWithoutRepeatingTheLine()
{
    Run run(0.001);
    MacroLineRecord line = packetLine(150000);
    line.SubMacro = "Hall";
    line.EmailName = "Alarm";
    QVERIFY(run.go(QStringLiteral("Atrium"), {line, packetLine()}));
    QCOMPARE(
        run.events.events,
        (QStringList{"1 starts macro Hall", "SubMacro Hall", "1 executes Corvessa String", Packet,
                     "1 raised email ", "Email Alarm", "1 waits for 150 seconds", "1 waits for 90 seconds",
                     "1 waits for 30 seconds", "2 executes Corvessa String", Packet, "processcomplete"}));
}

void TestMacroLineEngine::selfCallRestartsUntilCancelled()
{
    Run run;
    MacroLineRecord self;
    self.SubMacro = "Loop";
    self.RS232String = "ignored";
    // Cancelling at the third self-call leaves three full passes; the self line's RS232String is
    // never sent as a packet.
    run.events.onEvent = [&run](const QString &event) {
        if (event == QLatin1String("1 calls itself") && run.events.events.count(event) == 3)
            run.cancelMe = true;
    };
    QVERIFY(run.go(QStringLiteral("Loop"), {packetLine(), self}));
    const QStringList once{"1 executes Corvessa String", Packet, "1 calls itself"};
    QCOMPARE(run.events.events, once + once + once + QStringList{"processcomplete"});
    // Restarting after a self-call arms this fixed interval.
    QVERIFY(run.armed.contains(MacroLineEngine::SelfCallIntervalMs));
}

void TestMacroLineEngine::cancelBeforeTheFirstLine()
{
    Run run;
    // Set before start, so no line runs and only processcomplete is raised.
    run.cancelMe = true;
    QVERIFY(run.go(QStringLiteral("Lobby"), {packetLine(), packetLine()}));
    QCOMPARE(run.events.events, QStringList{"processcomplete"});
}

void TestMacroLineEngine::cancelDuringALineFinishesItsActionsOnly()
{
    Run run;
    MacroLineRecord first = packetLine(20);
    first.WAVFile = "/media/chime.wav";
    run.events.onEvent = [&run](const QString &event) {
        if (event == Packet)
            run.cancelMe = true; // set while the engine waits for this event's acknowledgement
    };
    QVERIFY(run.go(QStringLiteral("Lobby"), {first, packetLine()}));
    QCOMPARE(run.events.events,
             (QStringList{"1 executes Corvessa String", Packet, "1 starts media /media/chime.wav",
                          "WavFile /media/chime.wav", "1 waits for 0.02 seconds", "processcomplete"}));
    QCOMPARE(run.events.afterComplete, 0);
}

void TestMacroLineEngine::cancelDuringALongWaitEndsWithinProgressTick()
{
    Run run; // real time: the pending piece would be a whole minute
    run.events.onEvent = [&run](const QString &event) {
        if (event.contains(QLatin1String("waits for")))
            run.cancelMe = true;
    };
    // The 3000 ms timeout is far below the 120 s wait, so passing at all shows the cancel cut the
    // pending piece short.
    QVERIFY(run.go(QStringLiteral("Lobby"), {packetLine(120000), packetLine()}, 3000));
    QCOMPARE(run.events.events, (QStringList{"1 executes Corvessa String", Packet, "1 waits for 120 seconds",
                                             "processcomplete"}));
    // Ending within a second shows the cancel is seen at a progress tick, not at the end of the
    // minute piece.
    QVERIFY2(run.elapsedMs < 1000, qPrintable(QString::number(run.elapsedMs)));
}

QTEST_GUILESS_MAIN(TestMacroLineEngine)
#include "tst_macrolineengine.moc"
