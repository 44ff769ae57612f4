/*
 * Runs macros through MacroRuntime on a RuntimeFixture and checks what reaches the outside. That
 * means packets sent on the bus, collected in f.packets, monitor lines in f.lines, the occupancy
 * of the macro slots, the dispatcher's queue, the Enabled flags in the Macros table and the files
 * handed to the player. Each test builds its own fixture and stores macros with the MacroFixture
 * line helpers. It then starts them either directly with RunMacro or on dispatcher ticks with
 * startOnTicks. Because macros run asynchronously, results are awaited with QTRY macros, mostly
 * until the macro's end line appears.
 */
#include "macroclass.h"
#include "runtimefixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using Line = MacroFixture::Line;

// What the client does with the events of the macros running in its slots, through the real
// taskloom: bus packets, ends, sub-macros, cancels, enables and sounds.
class TestMacroEvents : public QObject
{
    Q_OBJECT

private slots:
    void busPacketsReachTheSenderUntouched();
    void endOfOneSlotLeavesTheOthers();
    void subMacroIsQueued();
    void cancelMacroEvent_data();
    void cancelMacroEvent();
    void enableMacro_data();
    void enableMacro();
    void enableLinesTakeEffectAtTheNextStart();
    void soundPath_data();
    void soundPath();
    void soundLinePlaysTheFile();
    void macroWhoseLinesFailToLoadFreesItsSlot();

private:
    // True once the exact end line of the named macro is among the monitor lines; used as the wait
    // condition for a macro to finish.
    static bool ended(const RuntimeFixture &f, const QString &name)
    {
        return f.lines.contains(QStringLiteral("System|%1|Macro Ended !").arg(name));
    }
    // Reads the flags straight from the database, sorted by name and joined as Name=flag, for
    // example "Day=1,Night=0", so one string comparison checks every macro.
    static QString enabledFlags(RuntimeFixture &f)
    {
        QSqlQuery q(f.db().db());
        q.exec(QStringLiteral("SELECT Macro, Enabled FROM Macros ORDER BY Macro"));
        QStringList flags;
        while (q.next())
            flags << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return flags.join(QLatin1Char(','));
    }
};

void TestMacroEvents::busPacketsReachTheSenderUntouched()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Arbitrary byte values, sized explicitly to 8 so that embedded zero bytes are kept; the bus
    // must pass them on unchanged.
    const QByteArray high("\x5c\x00\xff\x80\x7f\x0d\x0a\x00", 8);
    const QByteArray preset = MacroFixture::packet(5, 13);
    QVERIFY(f.db().addMacro(QStringLiteral("Lobby"),
                            {MacroFixture::packetLine(preset), MacroFixture::packetLine(high, 0.02),
                             MacroFixture::packetLine(preset)}));
    f.runtime().RunMacro(QStringLiteral("Lobby"));
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Lobby")), 10000);
    // The order and content match the stored lines exactly, with the raw packet between the two
    // presets.
    QCOMPARE(f.packets, (QList<QByteArray>{preset, high, preset}));
    // Only the start and end lines appear: sending packets writes no monitor line.
    QCOMPARE(f.lines, (QStringList{"System|Lobby|Macro Started !", "System|Lobby|Macro Ended !"}));
    QVERIFY(f.runtime().allSlotsFree());
}

void TestMacroEvents::endOfOneSlotLeavesTheOthers()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Long")));
    QVERIFY(f.db().addMacro(QStringLiteral("Short"),
                            {RuntimeFixture::waitLine(0.05), RuntimeFixture::waitLine(0)}));
    // Started in this order, Long lands in slot 1 and Short in slot 2, which the checks below rely
    // on.
    f.startOnTicks({QStringLiteral("Long"), QStringLiteral("Short")});
    MacroSlots &slots_ = f.runtime().macroSlots();
    // Kept to prove that slot 1 still holds the same object after slot 2 is freed.
    MacroClass *first = slots_.object(1);

    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Short")), 10000);
    QVERIFY(slots_.isFree(2));
    QCOMPARE(slots_.name(2), QString());
    QCOMPARE(slots_.object(1), first);
    QCOMPARE(slots_.name(1), QStringLiteral("Long"));
    // Exactly one end line, so freeing slot 2 did not report the end twice.
    QCOMPARE(f.lines.count(QStringLiteral("System|Short|Macro Ended !")), 1);
}

void TestMacroEvents::subMacroIsQueued()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Line call;
    call.subMacro = QStringLiteral("Hall");
    QVERIFY(f.db().addMacro(QStringLiteral("Lobby"), {call, RuntimeFixture::waitLine(0)}));
    f.startOnTicks({QStringLiteral("Lobby")});
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Lobby")), 10000);
    // Only queued: the dispatcher starts it on a later tick of its own.
    QCOMPARE(f.runtime().dispatcher().queue(), QStringList{"Hall"});
}

void TestMacroEvents::cancelMacroEvent_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("asked");

    // Each row lists, sorted, the names of the slots whose CancelMe is set once Raiser has raised
    // its cancel.
    QTest::newRow("All Macros: every other macro") << "All Macros" << QStringList{"All Macros", "Other"};
    // Only the exact "All Macros" is the mass cancel. In other letter case it matches by name,
    // here the macro called "All Macros".
    QTest::newRow("other letter case: no mass cancel") << "all macros" << QStringList{"All Macros"};
    QTest::newRow("a name, letter case ignored") << "OTHER" << QStringList{"Other"};
    QTest::newRow("its own name stops the macro") << "raiser" << QStringList{"Raiser"};
}

void TestMacroEvents::cancelMacroEvent()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, asked);
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Other")));
    QVERIFY(f.addLongMacro(QStringLiteral("All Macros")));
    Line cancel;
    cancel.cancelMacro = entry;
    QVERIFY(f.db().addMacro(QStringLiteral("Raiser"),
                            {cancel, RuntimeFixture::waitLine(60), RuntimeFixture::waitLine(0)}));
    // Slots 1 to 3 take Other, All Macros and Raiser in that order, so slot 3's object is Raiser.
    f.startOnTicks({QStringLiteral("Other"), QStringLiteral("All Macros"), QStringLiteral("Raiser")});
    MacroSlots &slots_ = f.runtime().macroSlots();
    // The spy is set up before waiting, so the signal from Raiser's first line is caught.
    QSignalSpy raised(slots_.object(3), &MacroClass::CancelMacro);
    QVERIFY(raised.wait(10000));

    QStringList cancelled;
    for (int k = 1; k <= 3; ++k) {
        // A slot's object may be null, so it is checked before CancelMe is read.
        if (slots_.object(k) && slots_.object(k)->CancelMe())
            cancelled << slots_.name(k);
    }
    cancelled.sort();
    QCOMPARE(cancelled, asked);
}

void TestMacroEvents::enableMacro_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("flags");

    // Each row starts fresh, with Day enabled and Night disabled.
    QTest::newRow("disable all") << "All Macros" << false << "Day=0,Night=0";
    QTest::newRow("enable all") << "All Macros" << true << "Day=1,Night=1";
    QTest::newRow("one, letter case ignored") << "night" << true << "Day=1,Night=1";
    QTest::newRow("disable one") << "Day" << false << "Day=0,Night=0";
    // Only the exact "All Macros" means every macro. In other case it names a macro that does not
    // exist, so nothing changes.
    QTest::newRow("All Macros in other case is a name") << "all macros" << false << "Day=1,Night=0";
    // The quote is taken as part of the name rather than ending it in the query, so no row matches
    // and nothing changes.
    QTest::newRow("a quote is part of the name") << "Day' OR '1'='1" << false << "Day=1,Night=0";
}

void TestMacroEvents::enableMacro()
{
    QFETCH(QString, name);
    QFETCH(bool, flag);
    QFETCH(QString, flags);
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.db().addMacro(QStringLiteral("Day"), {}, true));
    QVERIFY(f.db().addMacro(QStringLiteral("Night"), {}, false));
    f.runtime().EnableMacro(name, flag);
    QCOMPARE(enabledFlags(f), flags);
    // Enabling and disabling write no monitor line.
    QVERIFY(f.lines.isEmpty());
}

void TestMacroEvents::enableLinesTakeEffectAtTheNextStart()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Disabling and enabling the same macro on one line: the enabling is raised last and wins.
    Line both;
    both.disableMacro = QStringLiteral("Day");
    both.enableMacro = QStringLiteral("Day");
    Line allOff;
    allOff.disableMacro = QStringLiteral("All Macros");
    // Day is stored disabled, so the first run of Switch must turn it on.
    QVERIFY(f.db().addMacro(QStringLiteral("Day"), {RuntimeFixture::waitLine(0)}, false));
    QVERIFY(f.db().addMacro(QStringLiteral("Switch"), {both, RuntimeFixture::waitLine(0)}));
    QVERIFY(f.db().addMacro(QStringLiteral("Off"), {allOff, RuntimeFixture::waitLine(0)}));

    f.runtime().RunMacro(QStringLiteral("Switch"));
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Switch")), 10000);
    QCOMPARE(enabledFlags(f), QStringLiteral("Day=1,Off=1,Switch=1"));

    f.runtime().RunMacro(QStringLiteral("Off"));
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Off")), 10000);
    // All Macros also covers Off itself, which is running, and Switch, so every flag is 0.
    QCOMPARE(enabledFlags(f), QStringLiteral("Day=0,Off=0,Switch=0"));
    f.runtime().RunMacro(QStringLiteral("Switch"));
    // Switch is now disabled, so starting it again gives this warning instead of running it.
    QTRY_VERIFY(f.lines.contains(QStringLiteral("Warning **|Switch|Attempted to start but is Disabled !")));
}

void TestMacroEvents::soundPath_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("played");

    // A leading letter and colon are dropped and the rest is kept as written, so
    // "C:\\Sounds\\chime.wav" gives "\\Sounds\\chime.wav" with its backslashes.
    QTest::newRow("drive letter") << "C:\\Sounds\\chime.wav"
                                  << "\\Sounds\\chime.wav";
    QTest::newRow("lower-case drive letter") << "d:/media/bell.mp3"
                                             << "/media/bell.mp3";
    QTest::newRow("a path of this system") << "/media/chime.wav"
                                           << "/media/chime.wav";
    // Only a colon in the second place marks a drive.
    QTest::newRow("no drive letter, not two characters off") << "ab/chime.wav"
                                                             << "ab/chime.wav";
    // The first character must be a letter.
    QTest::newRow("a digit is no drive") << "1:chime.wav"
                                         << "1:chime.wav";
    // A stored path of only the drive leaves an empty path.
    QTest::newRow("only the drive") << "C:"
                                    << "";
    QTest::newRow("one character") << "x"
                                   << "x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMacroEvents::soundPath()
{
    QFETCH(QString, stored);
    QFETCH(QString, played);
    QCOMPARE(MacroRuntime::soundPath(stored), played);
}

void TestMacroEvents::soundLinePlaysTheFile()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    Line first, second;
    // One path has a drive letter and one does not; both reach the player with any drive letter
    // removed.
    first.wavFile = QStringLiteral("C:/sounds/one.wav");
    second.wavFile = QStringLiteral("/sounds/two.wav");
    QVERIFY(f.db().addMacro(QStringLiteral("Chimes"), {first, second}));
    f.runtime().RunMacro(QStringLiteral("Chimes"));
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Chimes")), 10000);
    // The one player takes them in turn: the second cuts the first off.
    QCOMPARE(f.player->played, (QStringList{"/sounds/one.wav", "/sounds/two.wav"}));
}

void TestMacroEvents::macroWhoseLinesFailToLoadFreesItsSlot()
{
    RuntimeFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.addLongMacro(QStringLiteral("Lobby")));
    // The client finds the macro; taskloom cannot open the database it is given.
    f.runtime().setDatabase(f.db().db().connectionName(), f.dbPath() + QStringLiteral(".missing"));
    f.runtime().RunMacro(QStringLiteral("Lobby"));
    QTRY_VERIFY_WITH_TIMEOUT(ended(f, QStringLiteral("Lobby")), 10000);
    // Started, one error line, then the end line: the failure still ends the macro normally.
    QCOMPARE(f.lines.size(), 3);
    QCOMPARE(f.lines.first(), QStringLiteral("System|Lobby|Macro Started !"));
    QVERIFY2(f.lines.at(1).startsWith(QLatin1String("ERROR ***|Lobby|")), qPrintable(f.lines.at(1)));
    // The slot is freed even though no line ran.
    QVERIFY(f.runtime().allSlotsFree());
}

QTEST_GUILESS_MAIN(TestMacroEvents)
#include "tst_macroevents.moc"
