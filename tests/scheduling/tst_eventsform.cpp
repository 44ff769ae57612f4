/*
 * Drives the Events trigger editor through its real widgets on a shown form, over a fresh
 * configuration database for each test. init seeds two macros, an area name, a preset name and a
 * custom code, so list contents and stored ids have known values. Tests then type into the
 * editable name combo, pick combo indices, click buttons, and read back rows of the Events table
 * and the texts the message-box recorder caught. A save that succeeds, and any click on delete, is
 * expected to emit triggersChanged once. EventTriggers is loaded from the same database to confirm
 * that saved rows reach the firing side.
 */
#include "eventsform.h"
#include "eventtriggers.h"
#include "schedulingsite.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The "Events" trigger editor driven through its controls offscreen: its lists, the save and its
// refusals, the reload of both trigger tables, showing and deleting a trigger.
class TestEventsForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lists();
    void save_data();
    void save();
    void savedTriggersAreFired();
    void nameIsCleaned();
    void sameNameInOtherCaseEditsTheTrigger();
    void showingClearsEveryChoice();
    void deleteOnlyAListedName();
    void updateControlsLosesTheMacroChoice();

private:
    void typeName(const QString &name);
    QVariant column(const QString &column, const QString &name);
    // Counts rows of Events in the database itself, independent of what the form lists.
    int triggers() { return m_site->value(QStringLiteral("SELECT COUNT(*) FROM Events")).toInt(); }

    std::unique_ptr<SchedulingSite> m_site;
    std::unique_ptr<EventsForm> m_form;
    // Macro_ID of "Hall On". Macros are listed by name, so it sits at index 1 behind "Hall Off";
    // saves that pick index 1 must store this id.
    int m_hallOn = 0;
    // The value exec returns for the custom-code insert, which the lists test expects as the
    // custom-code combo's item data.
    int m_doorbell = 0;
};

void TestEventsForm::init()
{
    m_site = std::make_unique<SchedulingSite>(QDateTime(QDate(2024, 5, 24), QTime(12, 0)));
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    m_hallOn = m_site->addMacro(QStringLiteral("Hall On"));
    m_site->addMacro(QStringLiteral("Hall Off"));
    m_site->exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (12, 'Stage')"));
    m_site->exec(
        QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (12, 2, 'Medium')"));
    m_doorbell =
        m_site
            ->exec(QStringLiteral("INSERT INTO CustomCodes (CustomCodeName, CustomCode) VALUES (?, ?)"),
                   {QStringLiteral("Doorbell"), QStringLiteral("5C 01 02 03 04 05 FF")})
            .toInt();
    // The form is built only after the seed rows exist, because the lists test reads its combos
    // straight away without any reload.
    m_form = std::make_unique<EventsForm>(m_site->db());
    m_form->show();
}

void TestEventsForm::cleanup()
{
    // The form is destroyed before the site that owns the database it was given.
    m_form.reset();
    m_site.reset();
}

void TestEventsForm::typeName(const QString &name)
{
    // Cleared first because keyClicks appends to any text already in the combo. Typing goes
    // through key events, so the form sees the name as a user would enter it.
    m_form->eventcombo->setEditText(QString());
    QTest::keyClicks(m_form->eventcombo, name);
}

QVariant TestEventsForm::column(const QString &column, const QString &name)
{
    // The column name is spliced into the SQL because it cannot be bound; the event name is bound
    // as a value.
    return m_site->value(QStringLiteral("SELECT %1 FROM Events WHERE EventName = ?").arg(column), {name});
}

// The area list always holds 256 entries, 0 to 255, with a stored name appended after two spaces.
// The preset list stays empty until an area is chosen, then holds 96 presets numbered from 1, so
// preset 2 is index 1. Choosing another area relabels the presets without the first area's names,
// and no combo starts with a selection.
void TestEventsForm::lists()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Events"));
    QCOMPARE(m_form->AreaCombo->count(), 256);
    QCOMPARE(m_form->AreaCombo->itemText(12), QStringLiteral("12  Stage"));
    QCOMPARE(m_form->AreaCombo->itemText(13), QStringLiteral("13"));
    QCOMPARE(m_form->PresetCombo->count(), 0);
    QCOMPARE(m_form->MacroCombo->itemText(0), QStringLiteral("Hall Off"));
    QCOMPARE(m_form->CustomCodeCombo->itemData(0).toInt(), m_doorbell);
    for (QComboBox *box : {m_form->eventcombo, m_form->AreaCombo, m_form->PresetCombo,
                           m_form->CustomCodeCombo, m_form->MacroCombo})
        QCOMPARE(box->currentIndex(), -1);

    m_form->AreaCombo->setCurrentIndex(12);
    QCOMPARE(m_form->PresetCombo->count(), 96);
    QCOMPARE(m_form->PresetCombo->itemText(1), QStringLiteral("2  Medium"));
    QCOMPARE(m_form->PresetCombo->currentIndex(), -1);
    m_form->AreaCombo->setCurrentIndex(3);
    QCOMPARE(m_form->PresetCombo->itemText(1), QStringLiteral("2"));
}

// A save is expected to be refused when the name is empty, when no macro is chosen, or when there
// is neither an area-and-preset pair nor a custom code. An area without a preset alongside a code
// saves the code alone, storing NULL area and preset. The "both" row checks the edges: area 0 and
// preset 96.
void TestEventsForm::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("area");   // -1: none chosen
    QTest::addColumn<int>("preset"); // -1: none chosen
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("macro");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariantList>("stored"); // Area, Preset, CustomCode given, when saved
    const QString select = "You need to select an Area, Preset and Macro before you can save this event";
    QTest::newRow("no name") << "" << 12 << 2 << false << true
                             << "You need to give the Event a name to save it by." << QVariantList{};
    QTest::newRow("area without preset") << "Stage" << 12 << -1 << false << true << select << QVariantList{};
    QTest::newRow("no macro") << "Stage" << 12 << 2 << true << false << select << QVariantList{};
    QTest::newRow("area and preset") << "Stage" << 12 << 2 << false << true << ""
                                     << QVariantList{12, 2, false};
    QTest::newRow("custom code only")
        << "Door" << -1 << -1 << true << true << "" << QVariantList{{}, {}, true};
    QTest::newRow("area without preset, with a code")
        << "Door" << 12 << -1 << true << true << "" << QVariantList{{}, {}, true};
    QTest::newRow("both") << "Both" << 0 << 96 << true << true << "" << QVariantList{0, 96, true};
}

void TestEventsForm::save()
{
    QFETCH(QString, name);
    QFETCH(int, area);
    QFETCH(int, preset);
    QFETCH(bool, code);
    QFETCH(bool, macro);
    QFETCH(QString, message);
    QFETCH(QVariantList, stored);
    QSignalSpy changed(m_form.get(), &EventsForm::triggersChanged);
    typeName(name);
    m_form->AreaCombo->setCurrentIndex(area);
    // Preset numbers start at 1, so preset 96 is index 95.
    m_form->PresetCombo->setCurrentIndex(preset < 0 ? -1 : preset - 1);
    m_form->CustomCodeCombo->setCurrentIndex(code ? 0 : -1);
    m_form->MacroCombo->setCurrentIndex(macro ? 1 : -1);
    QTest::mouseClick(m_form->OkButton, Qt::LeftButton);
    // On a refusal, exactly one box with the given text is expected, nothing is written, no signal
    // is emitted and the choices stay on screen.
    if (!message.isEmpty()) {
        QCOMPARE(m_site->boxes().texts(), QStringList{message});
        QCOMPARE(triggers(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_form->MacroCombo->currentIndex(), macro ? 1 : -1); // the choices stay
        return;
    }
    QVERIFY(m_site->boxes().texts().isEmpty());
    QCOMPARE(triggers(), 1);
    QCOMPARE(changed.count(), 1);
    // Nullness is compared first so that a NULL column cannot pass as 0 through toInt.
    for (int i : {0, 1}) {
        const QVariant actual = column(i == 0 ? "Area" : "Preset", name);
        QCOMPARE(actual.isNull(), stored.at(i).isNull());
        if (!actual.isNull())
            QCOMPARE(actual.toInt(), stored.at(i).toInt());
    }
    QCOMPARE(column("CustomCode_ID", name).isNull(), !stored.at(2).toBool());
    QCOMPARE(column("Macro_ID", name).toInt(), m_hallOn);
    // Back to the opening state, the new name in the list.
    QCOMPARE(m_form->eventcombo->currentText(), QString());
    QCOMPARE(m_form->eventcombo->findText(name), 0);
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
}

// One trigger carrying both an area-and-preset pair and a custom code must load under both keys
// with its macro's name. Deleting is then tried with a typed name that is not listed, which leaves
// the row, and then with the listed entry.
void TestEventsForm::savedTriggersAreFired()
{
    typeName(QStringLiteral("Stage Medium"));
    m_form->AreaCombo->setCurrentIndex(12);
    m_form->PresetCombo->setCurrentIndex(1);
    m_form->CustomCodeCombo->setCurrentIndex(0);
    m_form->MacroCombo->setCurrentIndex(1);
    QTest::mouseClick(m_form->OkButton, Qt::LeftButton);
    EventTriggers fired;
    fired.GetAreaPresetEvents(m_site->db());
    fired.GetCustomCodeEvents(m_site->db());
    QCOMPARE(fired.AreaPresetEventMacro(12, 2), QStringLiteral("Hall On"));
    QCOMPARE(fired.CustomCodeEvents(QStringLiteral("5C 01 02 03 04 05 FF")), QStringLiteral("Hall On"));

    typeName(QStringLiteral("Stage"));
    QTest::mouseClick(m_form->Deletebutton, Qt::LeftButton);
    QCOMPARE(triggers(), 1); // not a name of the list
    m_form->eventcombo->setCurrentIndex(0);
    QTest::mouseClick(m_form->Deletebutton, Qt::LeftButton);
    QCOMPARE(triggers(), 0);
    fired.GetAreaPresetEvents(m_site->db());
    fired.GetCustomCodeEvents(m_site->db());
    // Loading again into the same EventTriggers is expected to drop the entries of the earlier
    // load.
    QCOMPARE(fired.areaPresetCount(), 0);
    QCOMPARE(fired.customCodeCount(), 0);
}

void TestEventsForm::nameIsCleaned()
{
    // On focus out, the test expects '#', '(' and ')' to be removed from the typed name. A name of
    // punctuation alone is then refused on save as if no name were given.
    typeName(QStringLiteral("Hall #2 (east)"));
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(m_form->eventcombo->lineEdit(), &focusOut);
    QCOMPARE(m_form->eventcombo->currentText(), QStringLiteral("Hall 2 east"));
    typeName(QStringLiteral("!?-"));
    m_form->MacroCombo->setCurrentIndex(0);
    QTest::mouseClick(m_form->OkButton, Qt::LeftButton);
    QCOMPARE(m_site->boxes().texts(), QStringList{"You need to give the Event a name to save it by."});
}

// Names match without regard to case. The second save replaces the first row, taking its spelling
// and macro index 1 ("Hall On"), so the table still holds one row.
void TestEventsForm::sameNameInOtherCaseEditsTheTrigger()
{
    for (const QString &name : {QStringLiteral("Front Door"), QStringLiteral("front door")}) {
        typeName(name);
        m_form->CustomCodeCombo->setCurrentIndex(0);
        m_form->MacroCombo->setCurrentIndex(name.startsWith('F') ? 0 : 1);
        QTest::mouseClick(m_form->OkButton, Qt::LeftButton);
    }
    QCOMPARE(triggers(), 1);
    QCOMPARE(m_site->value(QStringLiteral("SELECT EventName FROM Events")).toString(),
             QStringLiteral("front door"));
    QCOMPARE(m_site->value(QStringLiteral("SELECT Macro_ID FROM Events")).toInt(), m_hallOn);
}

void TestEventsForm::showingClearsEveryChoice()
{
    // Rows go straight into the table, and the macro "Gone" is deleted after use, so "Door" refers
    // to a Macro_ID that no longer exists. NewButton_Click then reloads the name list so both
    // triggers are listed.
    m_site->exec(
        QStringLiteral("INSERT INTO Events (EventName, Area, Preset, Macro_ID) VALUES ('Stage', 12, 2, ?)"),
        {m_hallOn});
    const int gone = m_site->addMacro(QStringLiteral("Gone"));
    m_site->exec(
        QStringLiteral("INSERT INTO Events (EventName, Macro_ID, CustomCode_ID) VALUES ('Door', ?, ?)"),
        {gone, m_doorbell});
    m_site->exec(QStringLiteral("DELETE FROM Macros WHERE Macro_ID = ?"), {gone});
    m_form->NewButton_Click();

    m_form->eventcombo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which is the signal the form shows a trigger on, so
    // the test emits it by hand.
    emit m_form->eventcombo->activated(0);
    QCOMPARE(m_form->AreaCombo->currentIndex(), 12);
    QCOMPARE(m_form->PresetCombo->currentText(), QStringLiteral("2  Medium"));
    QCOMPARE(m_form->MacroCombo->currentText(), QStringLiteral("Hall On"));

    // The code-only trigger whose macro is gone: nothing of the first stays on the screen, so
    // "Ok" cannot save it with the other's area, preset or macro.
    m_form->eventcombo->setCurrentIndex(1);
    emit m_form->eventcombo->activated(1);
    QCOMPARE(m_form->AreaCombo->currentIndex(), -1);
    QCOMPARE(m_form->PresetCombo->currentIndex(), -1);
    QCOMPARE(m_form->CustomCodeCombo->currentText(), QStringLiteral("Doorbell"));
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
    QTest::mouseClick(m_form->OkButton, Qt::LeftButton);
    QCOMPARE(m_site->boxes().texts(),
             QStringList{"You need to select an Area, Preset and Macro before you can save this event"});
}

void TestEventsForm::deleteOnlyAListedName()
{
    // Deleting a typed name that matches no listed trigger removes nothing and shows no box. It
    // still clears the name and emits triggersChanged once.
    m_site->exec(
        QStringLiteral("INSERT INTO Events (EventName, Area, Preset, Macro_ID) VALUES ('Stage', 12, 2, ?)"),
        {m_hallOn});
    m_form->NewButton_Click();
    QSignalSpy changed(m_form.get(), &EventsForm::triggersChanged);
    typeName(QStringLiteral("Nothing"));
    QTest::mouseClick(m_form->Deletebutton, Qt::LeftButton);
    QCOMPARE(triggers(), 1);
    QCOMPARE(changed.count(), 1); // the triggers are reloaded all the same
    QCOMPARE(m_form->eventcombo->currentText(), QString());
    QVERIFY(m_site->boxes().texts().isEmpty());
}

void TestEventsForm::updateControlsLosesTheMacroChoice()
{
    // UpdateControls refills the macro list from the database. The new "Atrium" sorts first, and
    // the earlier choice of index 1 is lost rather than kept.
    m_form->MacroCombo->setCurrentIndex(1);
    m_site->addMacro(QStringLiteral("Atrium"));
    m_form->UpdateControls();
    QCOMPARE(m_form->MacroCombo->currentIndex(), -1);
    QCOMPARE(m_form->MacroCombo->itemText(0), QStringLiteral("Atrium"));
}

// QTEST_MAIN creates a QApplication, which the form's widgets need.
QTEST_MAIN(TestEventsForm)
#include "tst_eventsform.moc"
