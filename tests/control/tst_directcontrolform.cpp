#include "areapresetnames.h"
#include "configdatabase.h"
#include "controlfixture.h"
#include "directcontrolform.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

// The direct-control window on the simulated bus: a chosen area and preset are recalled and
// logged, the area's preset is shown as the bus reports it, and a macro starts or is enabled by
// its chosen name only.
class TestDirectControlForm : public QObject
{
    Q_OBJECT

    QStringList m_ran;

    void addMacro(const QString &name, bool enabled)
    {
        QVERIFY(ControlFixture::exec(QStringLiteral("INSERT INTO Macros (Macro, Enabled) VALUES (?, ?)"),
                                     {name, enabled ? 1 : 0}));
    }
    // Types into a list as the operator does: the keys go to the widget that has the focus.
    static void typeEnter(QComboBox *list, const QString &text)
    {
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        list->clearEditText();
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCOMPARE(list->currentText(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

private slots:
    void recallsAndShowsTheAreasPreset()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        AreaPresetNames names(ConfigDatabase::db());
        QVERIFY(names.setAreaName(5, QStringLiteral("Lobby")) == AreaPresetNames::Write::Done);
        QVERIFY(names.setPresetName(5, 3, QStringLiteral("Evening")) == AreaPresetNames::Write::Done);
        DirectControlForm form(f.services);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.AreaCombo->count(), 256);
        QCOMPARE(form.AreaCombo->itemText(5), QStringLiteral("5 Lobby"));

        // Go without a preset does nothing. "5" and Enter chooses "5 Lobby", the first entry that
        // begins with it, and moves on to the preset list.
        typeEnter(form.AreaCombo, QStringLiteral("5"));
        QCOMPARE(form.AreaCombo->currentIndex(), 5);
        QCOMPARE(form.AreaCombo->currentText(), QStringLiteral("5 Lobby"));
        QCOMPARE(QApplication::focusWidget(), form.PresetCombo);
        QCOMPARE(form.AreaisinPresetLabel->text(), QStringLiteral("...requesting"));
        QCOMPARE(form.PresetCombo->itemText(2), QStringLiteral("3 Evening"));
        form.AreaPresetButton->click();
        QCOMPARE(f.monitorLines(QStringLiteral("Direct Control issues Area/Preset")), 0);

        // Enter in the preset list recalls the first preset that begins with the text.
        typeEnter(form.PresetCombo, QStringLiteral("3"));
        QCOMPARE(f.monitorLines(QStringLiteral("Direct Control issues Area/Preset")), 1);
        QVERIFY(f.sent().contains(VelonPacket::trimmedText(VantorelModule::PresetPacket(5, 3))));
        QTRY_COMPARE_WITH_TIMEOUT(f.bus().command(QStringLiteral("preset 5")), QStringLiteral("OK 3"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(
            form.AreaisinPresetLabel->text(),
            QStringLiteral("Area 5 is currently in preset 3\r\nLobby is set to Evening"), 5000);

        // Area 0: no request, an empty status.
        f.clearSent();
        typeEnter(form.AreaCombo, QStringLiteral("0"));
        QVERIFY(f.sentWithOpcode(VelonPacket::AskCurrentPreset).isEmpty());
        form.CheckPresetTimer_Timer();
        QVERIFY(form.AreaisinPresetLabel->text().isEmpty());

        // A text that begins no entry, and an empty text, choose nothing.
        typeEnter(form.PresetCombo, QStringLiteral("x"));
        typeEnter(form.PresetCombo, QString());
        QCOMPARE(f.monitorLines(QStringLiteral("Direct Control issues Area/Preset")), 1);
    }

    void startsAndEnablesMacrosByChosenNameOnly()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        m_ran.clear();
        f.services.runMacro = [this](const QString &name) { m_ran << name; };
        addMacro(QStringLiteral("Hall"), true);
        addMacro(QStringLiteral("Harbour"), false);
        addMacro(QStringLiteral("Bob's; DROP TABLE Macros"), true); // a name the editor would refuse
        DirectControlForm form(f.services);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.MacroCombo->count(), 3);

        typeEnter(form.MacroCombo, QString());
        typeEnter(form.MacroCombo, QStringLiteral("Nothing"));
        form.MacroButton->click(); // the typed text is no entry
        QVERIFY(m_ran.isEmpty());

        typeEnter(form.MacroCombo, QStringLiteral("Har"));
        QCOMPARE(m_ran, QStringList{"Harbour"});
        QVERIFY(!form.macroenabledcheck->isChecked());
        QCOMPARE(f.monitorLines(QStringLiteral("Direct Control issues Macro")), 1);
        QCOMPARE(f.lines.last().macro, QStringLiteral("Harbour"));

        form.macroenabledcheck->click();
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY(q.exec(QStringLiteral("SELECT Enabled FROM Macros WHERE Macro = 'Harbour'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        const int bobs = form.MacroCombo->findText(QStringLiteral("Bob's; DROP TABLE Macros"));
        form.MacroCombo->setCurrentIndex(bobs);
        emit form.MacroCombo->activated(bobs);
        form.macroenabledcheck->click();
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Macros WHERE Enabled = 0")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        form.MacroButton->click();
        QCOMPARE(m_ran.last(), QStringLiteral("Bob's; DROP TABLE Macros"));

        // The macro editor's refresh drops every choice.
        form.UpdateControls();
        QCOMPARE(form.MacroCombo->currentIndex(), -1);
        QCOMPARE(form.PresetCombo->count(), 0);
    }
};

QTEST_MAIN(TestDirectControlForm)
#include "tst_directcontrolform.moc"
