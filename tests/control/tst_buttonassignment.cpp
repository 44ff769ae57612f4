/*
 * Tests the button assignment dialog against a real configuration database, and then the main
 * window that shows what the dialog stores. Each test slot gets a fresh ConfigSite and database
 * from init, seeded with two macros, a named area and preset, and one custom code. cleanup tears
 * these down in reverse order and clears the stored settings. The form is always built from
 * services(), whose two reload callbacks only count their calls, so a slot can check how often the
 * main window would be asked to reload. Stored rows are read back through the exec, row and count
 * helpers on the same connection. The last slot closes that connection and loads the whole main
 * window instead.
 */
#include "buttonassignmentform.h"
#include "buttonassignments.h"
#include "buttonrules.h"
#include "configdatabase.h"
#include "configsite.h"
#include "controlwindows.h"
#include "macroruntime.h"
#include "mainbuttonpanel.h"
#include "mainbuttons.h"
#include "mainmenus.h"
#include "messageboxrecorder.h"
#include "vantorel.h"
#include "vantorelmodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>

// The button dialog: the assignment of one main button and its multi-state rules, stored as the
// main window reads them, and the main window showing them at once.
class TestButtonAssignment : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;
    // Records every message box the code under test shows; slots compare the last recorded text
    // with the form's message constants to see which refusal was given.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // The button state handed to each form through services(); init sizes it to eight buttons, and
    // slots read a button's invisible flag and colour from it after a form has acted.
    MainButtons m_buttons;
    // Counts calls to GetButtonLabels; it is reset in init, so each slot counts from zero.
    int m_labelReloads = 0;
    // Counts calls to GetButtonChanges; it is reset together with the label count.
    int m_changeReloads = 0;

    // Binds the values positionally in list order. A failure prints the driver's error as a
    // warning, and the function then returns false, because isActive is true only after a
    // successful exec.
    static bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(ConfigDatabase::db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("%s", qPrintable(q.lastError().text()));
        return q.isActive();
    }
    // Returns every column of the first result row, or an empty list when the query fails or
    // yields no row.
    static QVariantList row(const QString &sql)
    {
        QSqlQuery q(ConfigDatabase::db());
        QVariantList values;
        if (q.exec(sql) && q.next())
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i);
        return values;
    }
    // value(0, -1) turns an empty result into -1, so a failed query can never pass as a count of
    // 0.
    static int count(const QString &sql) { return row(sql).value(0, -1).toInt(); }

    // Builds a new services value on each call; the callbacks capture this, so they only increment
    // this test object's counters.
    ControlServices services()
    {
        ControlServices s;
        s.buttons = &m_buttons;
        s.GetButtonLabels = [this] { ++m_labelReloads; };
        s.GetButtonChanges = [this] { ++m_changeReloads; };
        return s;
    }
    // findText matches the whole text exactly. On a miss, QVERIFY2 fails the slot and returns only
    // from this helper. setCurrentIndex does not emit activated, which Qt emits only for a user's
    // choice, so the signal is emitted by hand to run whatever reacts to a real pick.
    static void choose(QComboBox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

private slots:
    // The site must be ready before the database is opened and upgraded. Eight buttons cover every
    // index the slots use, up to 5. The seeds are macros 3 and 7, area 5 with its preset 3, and
    // custom code 9.
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_buttons.setButtonCount(8);
        m_labelReloads = m_changeReloads = 0;
        QVERIFY(exec(
            QStringLiteral("INSERT INTO Macros (Macro_ID, Macro) VALUES (3, 'All On'), (7, 'All Off')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (5, 'Lobby')")));
        QVERIFY(exec(
            QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (5, 3, 'Evening')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO CustomCodes (CustomCode_ID, CustomCodeName, CustomCode)"
                                    " VALUES (9, 'Door', '1C 09 00 20 00 00 FF')")));
    }
    // Tears down in the reverse order of init. The QSettings store is cleared last so that no
    // stored setting carries over into the next slot.
    void cleanup()
    {
        m_boxes.reset();
        ConfigDatabase::close();
        m_site.reset();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }

    // The forms live in their own blocks, so each one is destroyed before the stored rows are
    // checked.
    void assignmentRoundTrip()
    {
        {
            ButtonAssignmentForm form(services(), 4);
            QVERIFY(form.buttonlabeltextbox->text().isEmpty());
            QCOMPARE(form.MacroCombo->currentIndex(), -1);
            // Sixty characters are typed, and the check below expects fifty stored: the label is
            // cut to 50 characters.
            form.buttonlabeltextbox->setText(QString(60, QLatin1Char('L')));
            choose(form.MacroCombo, QStringLiteral("All Off"));
            form.SaveButton_Click();
        }
        QCOMPARE(row(QStringLiteral(
                     "SELECT COUNT(*), Invisible, Buttonlabel, Macro_ID FROM Buttons WHERE ButtonIndex = 4")),
                 (QVariantList{1, 0, QString(50, QLatin1Char('L')), 7}));
        // One save asks for exactly one label reload and one change reload.
        QCOMPARE(m_labelReloads, 1);
        QCOMPARE(m_changeReloads, 1);

        // Saved again without a macro chosen: the same row, the stored macro kept.
        {
            ButtonAssignmentForm form(services(), 4);
            QCOMPARE(form.MacroCombo->currentText(), QStringLiteral("All Off"));
            form.buttonlabeltextbox->setText(QStringLiteral("Lights"));
            // Index -1 leaves no macro chosen, yet the row still holds Macro_ID 7.
            form.MacroCombo->setCurrentIndex(-1);
            form.SaveButton_Click();
        }
        QCOMPARE(
            row(QStringLiteral("SELECT COUNT(*), Buttonlabel, Macro_ID FROM Buttons WHERE ButtonIndex = 4")),
            (QVariantList{1, QStringLiteral("Lights"), 7}));

        // "Hide this button" hides it at once; saving a new button hidden stores only the flag.
        {
            ButtonAssignmentForm form(services(), 5);
            form.HideButtonCheck->setChecked(true);
            // The flag reaches the button state as soon as the box is checked, before any save.
            QVERIFY(m_buttons.button(5).invisible);
            form.buttonlabeltextbox->setText(QStringLiteral("ignored"));
            form.SaveButton_Click();
        }
        // Although a label was typed, the hidden new button stores NULL for both its label and its
        // macro.
        QCOMPARE(row(QStringLiteral("SELECT Invisible, Buttonlabel IS NULL, Macro_ID IS NULL FROM Buttons"
                                    " WHERE ButtonIndex = 5")),
                 (QVariantList{1, 1, 1}));
    }

    // Enter checks the rule in this order: label, then macro, then a complete trigger, then
    // duplicates. Each refusal is a message box, and nothing is stored until every check passes.
    void rulesNeedACompleteTrigger()
    {
        ButtonAssignmentForm form(services(), 2);
        form.AdvancedCheck->setChecked(true);
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), ButtonAssignmentForm::NoLabel);
        form.ButtonLabel1Textbox->setText(QStringLiteral("Lobby evening"));
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), ButtonAssignmentForm::NoMacro);
        choose(form.Macro1Combo, QStringLiteral("All On"));
        // An area without a preset is no trigger: nothing is stored.
        choose(form.AreaCombo, QStringLiteral("5 Lobby"));
        // The preset list puts preset 3 at index 2, so an index is the preset number minus one.
        QCOMPARE(form.PresetCombo->itemText(2), QStringLiteral("3 Evening"));
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), ButtonAssignmentForm::NoTrigger);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState")), 0);

        choose(form.PresetCombo, QStringLiteral("3 Evening"));
        // The picker is replaced by a lambda, so no colour dialog opens. The colour 0x11, 0x22,
        // 0x33 is stored as 0x332211, with red in the lowest byte.
        form.setColourPicker(
            [](const QColor &, QWidget *, const QPoint &) { return QColor(0x11, 0x22, 0x33); });
        form.ColourLabel_Click();
        QCOMPARE(form.colour(), 0x332211);
        form.enterbutton_Click();
        form.enterbutton_Click(); // the same event twice
        // The first click stores the rule; the second, for the same trigger, is refused as a
        // duplicate.
        QCOMPARE(m_boxes->texts().last(), ButtonAssignmentForm::Duplicate);
        // A custom code clears the area choice; the colour left unchosen is the button face.
        choose(form.CustomCombo, QStringLiteral("Door"));
        QCOMPARE(form.AreaCombo->currentIndex(), -1);
        form.enterbutton_Click();
        // Two rules are stored: the area and preset rule, and the custom code rule that took the
        // face colour.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState")), 2);
        // row() reads only the first row, which is the area rule because the rows are ordered by
        // their ID.
        QCOMPARE(
            row(QStringLiteral("SELECT Area, Preset, CustomCode_ID IS NULL, ButtonLabel, Colour, Macro_ID"
                               " FROM ButtonMultiState ORDER BY ButtonMultiState_ID")),
            (QVariantList{5, 3, 1, QStringLiteral("Lobby evening"), 0x332211, 3}));

        // In the grid, column 1 holds the trigger text and column 3 the macro name.
        QCOMPARE(form.ButtonFlexGrid->rowCount(), 2);
        QCOMPARE(form.ButtonFlexGrid->item(0, 1)->text(),
                 QStringLiteral("Area 5(Lobby) to Preset3(Evening)"));
        QCOMPARE(form.ButtonFlexGrid->item(1, 1)->text(), QStringLiteral("Custom Code: Door"));
        QCOMPARE(form.ButtonFlexGrid->item(1, 3)->text(), QStringLiteral("All On"));
        QCOMPARE(form.ButtonFlexGrid->currentColumn(), 4);
        form.ButtonFlexGrid->setCurrentCell(0, 1);
        // With a cell of the first row current, the Delete key removes that rule from the grid and
        // from the table.
        QTest::keyClick(form.ButtonFlexGrid, Qt::Key_Delete);
        QCOMPARE(form.ButtonFlexGrid->rowCount(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState")), 1);
    }

    // A null area and preset stand for a custom code; the test slot passes the code name "Door"
    // only in that case. An empty name drops the parentheses and adds a space, as in "Preset 3".
    void triggerTexts_data()
    {
        QTest::addColumn<QVariant>("area");
        QTest::addColumn<QString>("areaName");
        QTest::addColumn<QVariant>("preset");
        QTest::addColumn<QString>("presetName");
        QTest::addColumn<QString>("text");
        QTest::newRow("both named") << QVariant(5) << "Lobby" << QVariant(3) << "Evening"
                                    << "Area 5(Lobby) to Preset3(Evening)";
        QTest::newRow("unnamed preset") << QVariant(5) << "Lobby" << QVariant(3) << ""
                                        << "Area 5(Lobby) to Preset 3";
        QTest::newRow("unnamed area") << QVariant(0) << "" << QVariant(1) << ""
                                      << "Area 0 to Preset 1";
        QTest::newRow("custom code") << QVariant() << "" << QVariant() << ""
                                     << "Custom Code: Door";
    }

    void triggerTexts()
    {
        QFETCH(QVariant, area);
        QFETCH(QString, areaName);
        QFETCH(QVariant, preset);
        QFETCH(QString, presetName);
        QFETCH(QString, text);
        QCOMPARE(ButtonAssignments::triggerText(area, areaName, preset, presetName,
                                                area.isNull() ? QStringLiteral("Door") : QString()),
                 text);
    }

    // Only button 3's rules are removed; the rule seeded for button 4 must survive.
    void deleteRemovesTheButtonAndItsRules()
    {
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel, Macro_ID) VALUES (3, 0, 'x', 3)")));
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO ButtonMultiState (ButtonIndex, Area, Preset, ButtonLabel, Colour, Macro_ID)"
            " VALUES (3, 5, 3, 'y', 255, 3), (4, 5, 3, 'z', 255, 3)")));
        m_buttons.setColour(3, Qt::red);
        ButtonAssignmentForm form(services(), 3);
        form.Deletebutton_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Buttons")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState")), 1);
        // Deleting also clears the button's colour, set to red just before the form was opened.
        QVERIFY(!m_buttons.button(3).colour.isValid());
        QCOMPARE(m_labelReloads, 1);
        // The delete shows no confirmation or message box.
        QVERIFY(m_boxes->texts().isEmpty());
        // The face colour a rule stores is the standard colour, not a near black.
        QVERIFY(!ButtonRules::colourFromStored(ButtonAssignments::ButtonFace).isValid());
        // The stored value 0x0000FF gives red, with the same byte order as 0x332211 above.
        QCOMPARE(ButtonRules::colourFromStored(0x0000FF), QColor(255, 0, 0));
    }

    // The real client: a right click opens the dialog with the stored label (not the caption a
    // rule put on the button), Save shows at once, and a rule fires on a packet from the bus.
    void theMainWindowFollows()
    {
        // Button 1 has the base label 'Lobby' and macro 3. Its rule for area 5, preset 3 has
        // colour 255, which shows as red, and macro 7.
        QVERIFY(exec(QStringLiteral("INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel, Macro_ID) "
                                    "VALUES (1, 0, 'Lobby', 3)")));
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO ButtonMultiState (ButtonIndex, Area, Preset, ButtonLabel, Colour, Macro_ID)"
            " VALUES (1, 5, 3, 'Lobby evening', 255, 7)")));
        // The test's database connection is closed before the window's Form_Load.
        ConfigDatabase::close();
        {
            Vantorel window;
            QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
            window.show();
            MainButtonPanel *panel = window.buttonPanel();
            QCOMPARE(panel->Command1(1)->text(), QStringLiteral("Lobby"));

            // A wall panel recalls Evening in the Lobby: the rule gives the button its label,
            // colour and macro.
            QVERIFY(m_site->bus().writeMaster(VantorelModule::PresetPacket(5, 3)));
            QTRY_COMPARE_WITH_TIMEOUT(panel->Command1(1)->text(), QStringLiteral("Lobby evening"), 10000);
            QCOMPARE(panel->Command1(1)->palette().color(QPalette::Button), QColor(255, 0, 0));
            // The button now runs the rule's macro 7, 'All Off', instead of its base macro 3.
            QCOMPARE(window.macroRuntime()->buttons().ButtonMacro(1), QStringLiteral("All Off"));

            emit panel->rightClicked(1);
            ButtonAssignmentForm *form = window.controlWindows()->buttonAssignmentForm();
            QVERIFY(form && form->isVisible());
            // The dialog shows the stored base label, not the caption the rule put on the button.
            QCOMPARE(form->buttonlabeltextbox->text(), QStringLiteral("Lobby"));
            form->buttonlabeltextbox->setText(QStringLiteral("Lobby lights"));
            form->SaveButton_Click();
            // The base label is stored; the Lobby is still in Evening, so the rule shows again.
            QCOMPARE(row(QStringLiteral("SELECT Buttonlabel FROM Buttons WHERE ButtonIndex = 1"))
                         .value(0)
                         .toString(),
                     QStringLiteral("Lobby lights"));
            // Saving the base label does not hide the rule's caption while the area stays in
            // Evening.
            QCOMPARE(panel->Command1(1)->text(), QStringLiteral("Lobby evening"));

            // A button without rules shows its new assignment at once.
            emit panel->rightClicked(2);
            form = window.controlWindows()->buttonAssignmentForm();
            form->buttonlabeltextbox->setText(QStringLiteral("Spare"));
            choose(form->MacroCombo, QStringLiteral("All On"));
            form->SaveButton_Click();
            QCOMPARE(panel->Command1(2)->text(), QStringLiteral("Spare"));
            QCOMPARE(window.macroRuntime()->buttons().ButtonMacro(2), QStringLiteral("All On"));

            // Without the right to edit buttons, the right click opens nothing.
            window.settings().editButtons = false;
            // applyPermissions reads the changed settings; the right click that follows must open
            // no form.
            window.mainMenus()->applyPermissions(window.settings());
            emit panel->rightClicked(3);
            // QTRY polls until the window reports no assignment form.
            QTRY_VERIFY(!window.controlWindows()->buttonAssignmentForm());

            // Closing the window for program code ends it inside the block, before the window is
            // destroyed.
            window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
        }
    }
};

// QTEST_MAIN makes a QApplication, which the widgets in every slot need.
QTEST_MAIN(TestButtonAssignment)
#include "tst_buttonassignment.moc"
