/*
 * Tests the area and preset name store directly and through the naming window. Each test gets a
 * fresh site and database in init(); cleanup() drops them in reverse order and clears the settings
 * store. A message box recorder answering Yes captures every box text. The window's reloadNames
 * callback only counts calls in m_reloads, so tests can check when names are reloaded.
 */
#include "areanameform.h"
#include "areapresetnames.h"
#include "configdatabase.h"
#include "configsite.h"
#include "inputform.h"
#include "messageboxrecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

// Naming areas and presets: the store's writes (one row per area and per area and preset, cut
// to the column's width, all-or-nothing) and the naming window's rules for what may be a name.
class TestAreaNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;
    // Answers Yes to every box, so the "apply to all" question goes ahead.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    int m_reloads = 0;

    // Runs a single-value query; returns -1 when the query fails or gives no row.
    static int count(const QString &sql)
    {
        QSqlQuery q(ConfigDatabase::db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // Only reloadNames is set; the naming window here needs nothing else.
    ControlServices services()
    {
        ControlServices s;
        s.reloadNames = [this] { ++m_reloads; };
        return s;
    }
    // Types a name into the naming dialog of the selected row and saves it.
    static void typeAndSave(InputForm *input, const QString &text)
    {
        QVERIFY(input);
        input->inputtextbox->setText(text);
        // Return confirms the dialog, which stores the name.
        QTest::keyClick(input->inputtextbox, Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
        m_reloads = 0;
    }
    void cleanup()
    {
        m_boxes.reset();
        ConfigDatabase::close();
        m_site.reset();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }

    void storeRoundTrip()
    {
        AreaPresetNames names(ConfigDatabase::db());
        QCOMPARE(names.setAreaName(0, QStringLiteral("Everywhere")), AreaPresetNames::Write::Done);
        QCOMPARE(names.setAreaName(12, QStringLiteral("Reception")), AreaPresetNames::Write::Done);
        // Naming area 12 again replaces its name in the same row, as the COUNT below checks.
        QCOMPARE(names.setAreaName(12, QStringLiteral("Lobby")), AreaPresetNames::Write::Done);
        QCOMPARE(names.setPresetName(12, 1, QStringLiteral("On Full")), AreaPresetNames::Write::Done);
        QCOMPARE(names.setPresetName(12, 1, QStringLiteral("Bright")), AreaPresetNames::Write::Done);
        // A preset name for area 7 is stored apart from area 12's.
        QCOMPARE(names.setPresetName(7, 1, QStringLiteral("Other")), AreaPresetNames::Write::Done);
        // Area 0 is accepted like any other area.
        QCOMPARE(names.areaNames(), (QMap<int, QString>{{0, "Everywhere"}, {12, "Lobby"}}));
        QCOMPARE(names.presetNames(12), (QMap<int, QString>{{1, "Bright"}}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AreaNames WHERE Area = 12")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PresetNames WHERE Area = 12")), 1);

        // A name longer than the column is cut to its width, new or not.
        const QString sixty(60, QLatin1Char('a'));
        // Sixty characters are cut to the column's 50; Cut is returned for a new row and for a
        // replaced one alike.
        QCOMPARE(names.setAreaName(20, sixty), AreaPresetNames::Write::Cut);
        QCOMPARE(names.setAreaName(12, sixty), AreaPresetNames::Write::Cut);
        QCOMPARE(names.setPresetName(12, 2, sixty), AreaPresetNames::Write::Cut);
        QCOMPARE(names.areaName(20), sixty.left(50));
        QCOMPARE(names.areaName(12), sixty.left(50));

        // Deleting an area's name keeps its preset names.
        QVERIFY(names.deleteAreaName(12));
        QVERIFY(!names.areaNames().contains(12));
        QCOMPARE(names.presetNames(12).value(1), QStringLiteral("Bright"));
    }

    void applyToAllAreasFillsOnlyTheGaps()
    {
        AreaPresetNames names(ConfigDatabase::db());
        for (int a : {3, 5, 7})
            QCOMPARE(names.setAreaName(a, QStringLiteral("Area")), AreaPresetNames::Write::Done);
        QCOMPARE(names.setPresetName(3, 1, QStringLiteral("On Full")), AreaPresetNames::Write::Done);
        QCOMPARE(names.setPresetName(5, 1, QStringLiteral("Bright")), AreaPresetNames::Write::Done);
        // Returns 1: only area 7 is named without preset 1 and gets it. Area 3 already has it,
        // area 5 keeps "Bright", and unnamed area 9 gets nothing.
        QCOMPARE(names.applyPresetNameToAllAreas(1, QStringLiteral("On Full")), 1);
        QCOMPARE(names.presetNames(7).value(1), QStringLiteral("On Full"));
        QCOMPARE(names.presetNames(5).value(1), QStringLiteral("Bright"));
        QVERIFY(names.presetNames(9).isEmpty());
    }

    void failedWriteChangesNothingAndSaysSo()
    {
        AreaPresetNames names(ConfigDatabase::db());
        QCOMPARE(names.setAreaName(4, QStringLiteral("Stage")), AreaPresetNames::Write::Done);
        // The table is read-only to this connection while a trigger refuses every change.
        QSqlQuery q(ConfigDatabase::db());
        // Area 4 already has a row, so renaming it is an UPDATE, which the trigger aborts.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON AreaNames "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        AreaNameForm form(services());
        form.selectArea(4);
        typeAndSave(form.nameArea(), QStringLiteral("Theatre"));
        // The old name survives, and the box text carries both the area number and the database's
        // error text.
        QCOMPARE(names.areaName(4), QStringLiteral("Stage"));
        QVERIFY(m_boxes->texts().last().startsWith(QStringLiteral("The name of area 4 could not be stored")));
        QVERIFY(m_boxes->texts().last().contains(QStringLiteral("refused")));
    }

    void namingDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dialogStays");
        QTest::newRow("a name") << "Floor 6"
                                << "Floor 6"
                                << "" << false;
        QTest::newRow("leading zero number") << "0 Floor"
                                             << "0 Floor"
                                             << "" << false;
        // A leading digit other than 0 makes the name invalid, as do an empty name and a quote. In
        // these cases the dialog stays open.
        QTest::newRow("leading number") << "6th Floor"
                                        << "" << AreaNameForm::InvalidName << true;
        QTest::newRow("empty") << ""
                               << "" << AreaNameForm::InvalidName << true;
        QTest::newRow("quote") << "Bob's"
                               << "" << AreaNameForm::InvalidName << true;
        // Blanks only: nothing is stored, the dialog closes, and a BlankName message is shown.
        QTest::newRow("blanks only") << "   "
                                     << "" << AreaNameForm::BlankName << false;
        // 55 characters are stored as the first 50, and the message quotes the stored form.
        QTest::newRow("too long") << QString(55, QLatin1Char('x')) << QString(50, QLatin1Char('x'))
                                  << QStringLiteral(
                                         "A name can be at most 50 characters long; it was stored as \"%1\".")
                                         .arg(QString(50, QLatin1Char('x')))
                                  << false;
    }

    void namingDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(bool, dialogStays);
        AreaNameForm form(services());
        form.show();
        form.selectArea(6);
        // QPointer becomes null if the dialog is deleted when it closes; the visibility check
        // below treats null as closed.
        QPointer<InputForm> input = form.nameArea();
        QCOMPARE(input->Label1->text(), QStringLiteral("Name for Area "));
        QCOMPARE(input->Label2->text(), QStringLiteral("6"));
        typeAndSave(input, typed);
        QCOMPARE(AreaPresetNames(ConfigDatabase::db()).areaName(6), stored);
        QCOMPARE(m_boxes->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(input && input->isVisible(), dialogStays);
        // Row 6 of the area grid is area 6, and its name column follows what was stored.
        QCOMPARE(form.AreasFlexGrid->item(6, 1)->text(), stored);
        form.close();
        // Closing the form calls reloadNames exactly once.
        QCOMPARE(m_reloads, 1);
    }

    void presetsOfAnUnnamedAreaCannotBeNamed()
    {
        AreaNameForm form(services());
        form.selectArea(12);
        QVERIFY(!form.PresetsFlexGrid->isEnabled());
        // With area 12 unnamed, namePreset returns null and shows NameAreaFirst.
        QVERIFY(!form.namePreset());
        QCOMPARE(m_boxes->texts(), QStringList{AreaNameForm::NameAreaFirst});

        typeAndSave(form.nameArea(), QStringLiteral("Boardroom"));
        QVERIFY(form.PresetsFlexGrid->isEnabled());
        form.selectPreset(1);
        typeAndSave(form.namePreset(), QStringLiteral("On Full"));
        // Preset 1 is shown in row 0 of the preset grid.
        QCOMPARE(form.PresetsFlexGrid->item(0, 1)->text(), QStringLiteral("On Full"));

        // The Delete key removes the area's name; its preset names stay for a later name.
        form.AreasFlexGrid->setFocus();
        // Delete on the focused area grid clears area 12's name and disables the preset grid
        // again.
        QTest::keyClick(form.AreasFlexGrid, Qt::Key_Delete);
        QVERIFY(form.AreasFlexGrid->item(12, 1)->text().isEmpty());
        QVERIFY(!form.PresetsFlexGrid->isEnabled());
        typeAndSave(form.nameArea(), QStringLiteral("Boardroom"));
        // Naming the area again brings back its kept preset name.
        QCOMPARE(form.PresetsFlexGrid->item(0, 1)->text(), QStringLiteral("On Full"));

        // "Apply this Preset Name to all Areas" asks first, then names the gaps.
        QVERIFY(AreaPresetNames(ConfigDatabase::db()).setAreaName(13, QStringLiteral("Annex")) ==
                AreaPresetNames::Write::Done);
        m_boxes->clear();
        form.ApplytoAllButton->click();
        // One question box is shown; the recorder answers Yes, so area 13 gets "On Full".
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Question);
        QCOMPARE(AreaPresetNames(ConfigDatabase::db()).presetNames(13).value(1), QStringLiteral("On Full"));
    }
};

// A widget-capable application is needed for the forms and dialogs.
QTEST_MAIN(TestAreaNames)
#include "tst_areanames.moc"
