/*
 * Tests the runtime's event lookups. Each test gets a fresh fixture with its timer stopped and the
 * same rows: three macros, three custom codes and seven event triggers, some naming a macro that
 * does not exist. A test loads one lookup through its Get... call, checks the warning lines the
 * load writes, and then feeds states to the matching on... handler. It then checks the dispatcher
 * queue, the button state or the packets sent. Because the timer is stopped, a matched trigger
 * only queues its macro, and the test reads it from the queue.
 */
#include "directcontrol.h"
#include "runtimefixture.h"
#include "velonpacket.h"

#include <QTest>

// The lookups the receive decoder asks about, loaded from the fixture database, and what the
// runtime does when the decoder reports a state that one of them names.
class TestEventTriggers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void areaPresetTriggers();
    void customCodeTriggers();
    void buttonLabelsAndLayout();
    void buttonRules();
    void indicatorAreas();
    void lampChannelRequests();

private:
    bool addRows();
    std::unique_ptr<RuntimeFixture> f;
    // Keys that addRows fills in; the button, rule and event inserts reuse them.
    qint64 on = 0, off = 0, alarm = 0;
    // No macro is added under this key, so rows that name it are expected to be skipped.
    static constexpr qint64 Deleted = 999;
};

void TestEventTriggers::init()
{
    f = std::make_unique<RuntimeFixture>();
    QVERIFY2(f->isValid(), qPrintable(f->error()));
    // Keeps queued names in the queue so tests can read them instead of seeing them start.
    f->tickByHand();
    QVERIFY(addRows());
}

void TestEventTriggers::cleanup()
{
    f.reset();
}

bool TestEventTriggers::addRows()
{
    on = f->db().addMacro(QStringLiteral("Lights On"), {});
    off = f->db().addMacro(QStringLiteral("Lights Off"), {});
    alarm = f->db().addMacro(QStringLiteral("Alarm"), {});
    const QString code = QStringLiteral(
        "INSERT INTO CustomCodes (CustomCode_ID, CustomCodeName, CustomCode) VALUES (?, ?, ?)");
    const QString event = QStringLiteral(
        "INSERT INTO Events (EventName, Area, Preset, Macro_ID, CustomCode_ID) VALUES (?, ?, ?, ?, ?)");
    const QVariant null;
    return on && off && alarm && f->exec(code, {101, "Door bell", "1c 05 00 20 00 00 ff bf"}) &&
           f->exec(code, {102, "Door bell again", "1C 05 00 20  00 00 FF BF"}) &&
           f->exec(code, {103, "Panel key", "5C 01 02 03 04 05 06 07"}) &&
           f->exec(event, {"Door", 5, 3, on, null}) && f->exec(event, {"Door later", 5, 3, off, null}) &&
           f->exec(event, {"Orphan", 6, 1, Deleted, null}) && f->exec(event, {"Far", 300, 1, on, null}) &&
           f->exec(event, {"Bell", null, null, alarm, 101}) &&
           f->exec(event, {"Bell twice", null, null, on, 102}) &&
           f->exec(event, {"Key without macro", null, null, Deleted, 103});
}

void TestEventTriggers::areaPresetTriggers()
{
    MacroRuntime &r = f->runtime();
    // Of the four area/preset rows, "Orphan" and "Far" are skipped with a warning each, and the
    // two "Door" rows collapse into one entry.
    r.GetAreaPresetEvents();
    // Skipped rows are told of; start-up goes on.
    QCOMPARE(f->lines.size(), 2);
    QCOMPARE(f->lines.at(0),
             QStringLiteral("Warning **||The trigger 'Orphan' names no macro and is skipped"));
    QVERIFY(
        f->lines.at(1).startsWith(QLatin1String("Warning **|Lights On|The trigger 'Far' is for area 300")));
    QCOMPARE(r.triggers().areaPresetCount(), 1);
    // The later of two triggers on one state wins.
    QCOMPARE(r.triggers().AreaPresetEventMacro(5, 3), QStringLiteral("Lights Off"));
    f->lines.clear();

    // Preset 4 has no trigger, and area 300 was never loaded, so neither call writes a line or
    // queues a name.
    r.onAreaPresetTriggerCheck(5, 4);
    r.onAreaPresetTriggerCheck(300, 1);
    QVERIFY(f->lines.isEmpty());
    QVERIFY(r.dispatcher().queue().isEmpty());

    r.onAreaPresetTriggerCheck(5, 3);
    QCOMPARE(f->lines, QStringList{"Event||A Custom Event is called based on Area/Preset"});
    // The area and preset go into the entry's own fields; the comment text does not contain them.
    QCOMPARE(f->entries.last().area, QStringLiteral("5"));
    QCOMPARE(f->entries.last().preset, QStringLiteral("3"));
    QCOMPARE(r.dispatcher().queue(), QStringList{"Lights Off"});

    QVERIFY(f->exec(QStringLiteral("DELETE FROM Events")));
    // Reloading replaces the old entries instead of adding to them, so the deleted rows leave no
    // trigger behind.
    r.GetAreaPresetEvents();
    QCOMPARE(r.triggers().AreaPresetEventMacro(5, 3), QString());
}

void TestEventTriggers::customCodeTriggers()
{
    MacroRuntime &r = f->runtime();
    r.GetCustomCodeEvents();
    QCOMPARE(f->lines.size(), 2);
    // The repeated code is shown in upper case with single spaces, even though row 102 was stored
    // with a double space.
    QCOMPARE(f->lines.at(0),
             QStringLiteral("Warning **|Lights On|The trigger 'Bell twice' repeats the custom code "
                            "1C 05 00 20 00 00 FF BF of an earlier trigger and is skipped"));
    QCOMPARE(f->lines.at(1),
             QStringLiteral("Warning **||The trigger 'Key without macro' names no macro and is skipped"));
    // Only "Bell" survives, since "Bell twice" repeats its code and "Key without macro" names no
    // macro.
    QCOMPARE(r.triggers().customCodeCount(), 1);
    f->lines.clear();

    // This code belonged to the skipped trigger, so hearing it does nothing.
    r.onCustomCodeCheck(QStringLiteral("5C 01 02 03 04 05 06 07"));
    QVERIFY(f->lines.isEmpty());

    const QString heard = QStringLiteral("1C 05 00 20 00 00 FF BF");
    r.onCustomCodeCheck(heard);
    QCOMPARE(r.dispatcher().queue(), QStringList{"Alarm"});
    QCOMPARE(f->lines, QStringList{"Event||A Custom Event is called based on CustomCode: " + heard});
}

void TestEventTriggers::buttonLabelsAndLayout()
{
    const QString button = QStringLiteral(
        "INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel, Macro_ID) VALUES (?, ?, ?, ?)");
    QVERIFY(f->exec(button, {1, 0, "Lobby", on}));
    QVERIFY(f->exec(button, {2, 1, "Hidden", off}));
    QVERIFY(f->exec(button, {3, 0, QVariant(), alarm}));
    QVERIFY(f->exec(button, {12, 0, "Twelve", Deleted}));
    QVERIFY(f->exec(button, {30, 0, "Out of range", on}));
    MacroRuntime &r = f->runtime();
    MainButtons &b = r.buttons();

    // The 8-button layout uses slots 1 to 4 and 7 to 10, as the expected list reads.
    b.setButtonCount(8);
    QList<int> shown;
    for (int n = 1; n <= MainButtons::Count; ++n) {
        if (b.button(n).inUse)
            shown << n;
    }
    QCOMPARE(shown, (QList<int>{1, 2, 3, 4, 7, 8, 9, 10}));

    // Loading labels warns of nothing, even though slot 12 names a missing macro and slot 30 was
    // inserted.
    r.GetButtonLabels();
    QVERIFY(f->lines.isEmpty());
    QCOMPARE(b.button(1).label, QStringLiteral("Lobby"));
    QCOMPARE(b.ButtonMacro(1), QStringLiteral("Lights On"));
    QVERIFY(b.isShown(1));
    QCOMPARE(b.button(2).label, QStringLiteral("Hidden"));
    QVERIFY(!b.isShown(2));
    // A null label reads back as an empty string, while the button keeps its macro.
    QCOMPARE(b.button(3).label, QString());
    QCOMPARE(b.ButtonMacro(3), QStringLiteral("Alarm"));
    // A slot beyond the layout gets its label and stays hidden; a deleted macro leaves none.
    QCOMPARE(b.button(12).label, QStringLiteral("Twelve"));
    QVERIFY(!b.isShown(12));
    QCOMPARE(b.ButtonMacro(12), QString());

    // A button without a macro is not clicked and queues nothing.
    QVERIFY(!r.Command1_Click(12));
    QVERIFY(r.dispatcher().queue().isEmpty());
    QVERIFY(r.Command1_Click(1));
    QCOMPARE(r.dispatcher().queue(), QStringList{"Lights On"});

    b.setButtonCount(5); // no such layout: the 8-button one
    QCOMPARE(b.ButtonCount(), 8);
    // Slot 12 belongs to the 24-button layout, so it shows once that layout is chosen.
    b.setButtonCount(24);
    QVERIFY(b.isShown(12));
}

void TestEventTriggers::buttonRules()
{
    const QString rule =
        QStringLiteral("INSERT INTO ButtonMultiState (ButtonIndex, Area, Preset, CustomCode_ID, ButtonLabel, "
                       "Colour, Macro_ID) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QVariant null;
    // Colours are stored with red in the low byte: 0x0000FF reads back as QColor(255, 0, 0) and
    // 0xFF0000 as QColor(0, 0, 255).
    QVERIFY(f->exec(rule, {1, 5, 2, null, "Day", 0x0000FF, off}));
    QVERIFY(f->exec(rule, {1, 5, 3, null, "Night", 0xFF0000, alarm}));
    QVERIFY(f->exec(rule, {2, 5, 3, null, "No macro", 0, Deleted}));
    // Rule 4 matches custom code 103 instead of an area and preset, and its colour is null.
    QVERIFY(f->exec(rule, {4, null, null, 103, "Key", null, on}));
    QVERIFY(f->exec(rule, {4, 0, 4, null, "Zero four", null, alarm}));
    MacroRuntime &r = f->runtime();
    MainButtons &b = r.buttons();
    b.setButtonCount(24);
    // This label lets the test show that the rule for button 2, which names no macro, never
    // replaces it.
    b.setLabel(2, QStringLiteral("Two"));

    // Area 5 is in preset 2: its rules apply now. Area 0 is not known yet: it is asked.
    r.setAreaPresetSource([](int area) { return area == 5 ? 2 : 0; });
    // Sends its packets into the fixture's list, which is where the ask for area 0 is checked.
    const DirectControl direct([this](const QByteArray &packet) { f->packets.append(packet); });
    r.setAskCurrentPreset([&direct](int area) { direct.AskforCurrentPreset(area); });
    // Only the rule on area 0 has an area the source does not know, so exactly one
    // ask-current-preset packet is expected.
    r.GetButtonChanges();
    QVERIFY(f->lines.isEmpty());
    QCOMPARE(b.button(1).label, QStringLiteral("Day"));
    QCOMPARE(b.button(1).colour, QColor(255, 0, 0));
    QCOMPARE(b.ButtonMacro(1), QStringLiteral("Lights Off"));
    QCOMPARE(f->packets, QList<QByteArray>{VelonPacket::logical(0, 0, VelonPacket::AskCurrentPreset, 0, 0)});
    // Area 5, preset 3 has a rule, so the decoder is to report it; area 6 has none.
    QVERIFY(r.buttonRules().MultiStateAreaPreset(5, 3));
    QVERIFY(!r.buttonRules().MultiStateAreaPreset(6, 3));

    // The decoder reports area 5 in preset 3; a rule without a macro is never applied.
    r.onButtonStateCheck(5, 3, QStringLiteral("1C 05 02 00 00 00 FF DC"));
    QCOMPARE(b.button(1).label, QStringLiteral("Night"));
    QCOMPARE(b.button(1).colour, QColor(0, 0, 255));
    QCOMPARE(b.ButtonMacro(1), QStringLiteral("Alarm"));
    QCOMPARE(b.button(2).label, QStringLiteral("Two"));

    // A custom code heard, whatever its letter case; the colour of a rule without one stays.
    r.onButtonStateCheck(7, 0, QStringLiteral("5c 01 02 03 04 05 06 07"));
    QCOMPARE(b.button(4).label, QStringLiteral("Key"));
    QCOMPARE(b.ButtonMacro(4), QStringLiteral("Lights On"));
    // A null colour in the rule leaves the button's colour invalid.
    QVERIFY(!b.button(4).colour.isValid());
    // A number that is not 0 always picks the area/preset rules.
    r.ButtonChange(0, 4, QStringLiteral("5C 01 02 03 04 05 06 07"));
    QCOMPARE(b.button(4).label, QStringLiteral("Zero four"));
    // The button now runs the macro of the rule that was applied last, not the one from its label
    // row.
    QVERIFY(r.Command1_Click(4));
    QCOMPARE(r.dispatcher().queue(), QStringList{"Alarm"});
}

void TestEventTriggers::indicatorAreas()
{
    const QString colour = QStringLiteral("INSERT INTO PlanAreaColours (WMFFile_ID, Area) VALUES (1, ?)");
    // Area 5 is inserted twice but is counted once.
    QVERIFY(f->exec(colour, {5}) && f->exec(colour, {5}) && f->exec(colour, {7}));
    f->runtime().GetIndicatorChanges();
    const IndicatorAreas &areas = f->runtime().indicatorAreas();
    QCOMPARE(areas.count(), 2);
    QVERIFY(areas.contains(5) && areas.contains(7) && !areas.contains(6));
}

void TestEventTriggers::lampChannelRequests()
{
    const QString lamp =
        QStringLiteral("INSERT INTO LampFittingsonChannel (Area, Channel, Number) VALUES (?, ?, 1)");
    // Area 5 has lamps on channels 2, 1 and 2 again; area 1 has a lamp on channel 1.
    QVERIFY(f->exec(lamp, {5, 2}) && f->exec(lamp, {5, 1}) && f->exec(lamp, {5, 2}) && f->exec(lamp, {1, 1}));
    MacroRuntime &r = f->runtime();
    ChannelRequestQueue &queue = r.channelRequests();
    using Request = ChannelRequestQueue::Request;
    // Stops the timer so that the test sends the requests itself.
    queue.timer().stop();

    bool energy = false;
    r.setEnergyUsageCheck([&energy] { return energy; });
    // While the energy check returns false, hearing a preset queues nothing.
    r.onPresetHeard(5, 1);
    QVERIFY(queue.requests().isEmpty());

    energy = true;
    r.onPresetHeard(1, 4);
    r.onPresetHeard(5, 1);
    r.onPresetHeard(0, 1);
    r.onPresetHeard(9, 0);
    // Area 5 queues its channels in ascending order, each once. Areas 0 and 9 add nothing.
    QCOMPARE(queue.requests(), (QList<Request>{{1, 1}, {5, 1}, {5, 2}}));
    // Queuing a request starts the timer.
    QVERIFY(queue.timer().isActive());
    // A second preset of area 5 replaces its requests; area 1 keeps its place.
    queue.timer().stop();
    r.onPresetHeard(5, 2);
    QCOMPARE(queue.requests(), (QList<Request>{{1, 1}, {5, 1}, {5, 2}}));
    r.onPresetHeard(1, 2);
    // A new preset for area 1 takes its request out and queues it again at the end.
    QCOMPARE(queue.requests(), (QList<Request>{{5, 1}, {5, 2}, {1, 1}}));
    // An area without lamps loses its pending requests and queues none.
    QVERIFY(f->exec(QStringLiteral("DELETE FROM LampFittingsonChannel WHERE Area = 5")));
    r.onPresetHeard(5, 3);
    QCOMPARE(queue.requests(), (QList<Request>{{1, 1}}));

    // One timer call sends one packet, for the request at the head of the queue, and removes it.
    queue.ChannelRequestsTimer_Timer();
    QCOMPARE(f->packets, QList<QByteArray>{QByteArray::fromHex("1c0100610000ff83")});
    queue.timer().start();
    // Once the queue is empty, the next timer call stops the timer.
    queue.ChannelRequestsTimer_Timer();
    QVERIFY(!queue.timer().isActive());
}

QTEST_GUILESS_MAIN(TestEventTriggers)
#include "tst_eventtriggers.moc"
