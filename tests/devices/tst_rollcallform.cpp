/*
 * Checks the roll-call editor, RollCallForm, by driving its list boxes, tree, text boxes and
 * button handlers against a fresh DevicesSite database. Ticking a device writes or deletes its
 * RollCall row at once. The Enter button adds installed devices, and the Save Actions button
 * writes the RollcallActions row. Refusals appear as message boxes, which the site records through
 * boxes() in place of showing them. init installs one Dimmer at box 7 and two macros, and each
 * test opens its own form on that database.
 */
#include "devicessite.h"
#include "rollcallform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

// The roll-call editor: installed devices, memberships written at once, the actions and the
// refusals, driven through its controls.
class TestRollCallForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevicesSite> m_site;

    // Counts the rows of the named table; only fixed table names are passed in.
    int count(const QString &table) const
    {
        return m_site->value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    int dimmer() const
    {
        return m_site->value(QStringLiteral("SELECT Device_ID FROM DeviceTypes WHERE Device = 'Dimmer'"))
            .toInt();
    }
    // Makes the named type current in the type list; a missing type fails the check inside this
    // helper.
    static void selectType(RollCallForm &form, const QString &type)
    {
        const QList<QListWidgetItem *> items = form.MasterDeviceListbox()->findItems(type, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        form.MasterDeviceListbox()->setCurrentItem(items.first());
    }
    static void pickName(RollCallForm &form, const QString &name)
    {
        // Setting the index alone does not load the name, so the click handler is called directly
        // to load its members and actions.
        form.RollCallNameCombo()->setCurrentIndex(form.RollCallNameCombo()->findText(name));
        form.RollCallNameCombo_Click();
    }

private slots:
    void init()
    {
        m_site = std::make_unique<DevicesSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        // Box 7, described "Hall", is the only installed device at the start of each test.
        QVERIFY(
            m_site->exec(QStringLiteral("INSERT INTO DevicesInstalled (Device_ID, BoxNumber, Description) "
                                        "VALUES (?, 7, 'Hall')"),
                         {dimmer()}));
        QVERIFY(m_site->exec(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Alarm'), ('After')")));
    }
    void cleanup() { m_site.reset(); }

    void membership()
    {
        RollCallForm form(m_site->db());
        // Only types with an installed device are listed, after the "All Devices" entry.
        QCOMPARE(form.MasterDeviceListbox()->count(), 2); // "All Devices" and the one type installed
        QCOMPARE(form.MasterDeviceListbox()->item(0)->text(), QStringLiteral("All Devices"));
        QTreeWidget *list = form.ListView();
        QCOMPARE(list->topLevelItemCount(), 1);
        QTreeWidgetItem *item = list->topLevelItem(0);
        // Box numbers are shown as three digits, so 7 becomes "007".
        QCOMPARE(item->text(0), QStringLiteral("007"));
        QCOMPARE(item->text(2), QStringLiteral("Dimmer"));

        // No name yet: refused, the tick undone, nothing written.
        item->setCheckState(0, Qt::Checked);
        // The refusal is the only message, and the form unchecks the item again.
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{"you need to give the Rollcall a name before selecting devices "
                             "to include on the Rollcall list"});
        QCOMPARE(item->checkState(0), Qt::Unchecked);
        QCOMPARE(count(QStringLiteral("RollCall")), 0);

        // Typing a new name is enough; it need not be in the combo yet.
        form.RollCallNameCombo()->setEditText(QStringLiteral("Night"));
        item->setCheckState(0, Qt::Checked);
        // The membership row is written at once; the query joins name and box into "Night7".
        QCOMPARE(m_site->value(QStringLiteral("SELECT RollCallName || Boxnumber FROM RollCall")).toString(),
                 QStringLiteral("Night7"));
        // Unticking deletes the row at once.
        item->setCheckState(0, Qt::Unchecked);
        QCOMPARE(count(QStringLiteral("RollCall")), 0);
        item->setCheckState(0, Qt::Checked);

        // A new form lists the saved name, and picking it restores the tick from the RollCall
        // table.
        RollCallForm reopened(m_site->db());
        QCOMPARE(reopened.RollCallNameCombo()->findText(QStringLiteral("Night")), 0);
        pickName(reopened, QStringLiteral("Night"));
        QCOMPARE(reopened.ListView()->topLevelItem(0)->checkState(0), Qt::Checked);
    }

    void installedDevices()
    {
        RollCallForm form(m_site->db());
        // An entry under "All Devices" would belong to no type.
        form.Boxnumbertextbox()->setText(QStringLiteral("12"));
        form.DescriptionTextBox()->setText(QStringLiteral("Stage"));
        form.enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"You need to select a Corvessa Device Type"});
        QCOMPARE(count(QStringLiteral("DevicesInstalled")), 1);

        // The check lists every type instead of only installed ones: five entries, counting "All
        // Devices".
        form.ShowalldevicesCheck()->click();
        QCOMPARE(form.MasterDeviceListbox()->count(), 5);
        selectType(form, QStringLiteral("Dimmer"));
        m_site->boxes().clear();
        // A description of blanks only counts as none.
        form.DescriptionTextBox()->setText(QStringLiteral("  "));
        form.enterbutton_Click();
        QCOMPARE(m_site->boxes().texts(), QStringList{"You need to enter a description"});

        // However the "12 east" entry is handled, box 12 ends with a single row that holds the
        // later description.
        form.Boxnumbertextbox()->setText(QStringLiteral("12 east"));
        form.DescriptionTextBox()->setText(QStringLiteral("Stage"));
        form.enterbutton_Click();
        form.Boxnumbertextbox()->setText(QStringLiteral("12"));
        form.DescriptionTextBox()->setText(QStringLiteral("Stage left"));
        form.enterbutton_Click();
        QCOMPARE(m_site
                     ->value(QStringLiteral(
                         "SELECT COUNT(*) || Description FROM DevicesInstalled WHERE BoxNumber = 12"))
                     .toString(),
                 QStringLiteral("1Stage left"));
        // The tree now shows boxes 7 and 12.
        QCOMPARE(form.ListView()->topLevelItemCount(), 2);

        // A member deleted with the Delete key keeps its membership rows.
        QVERIFY(
            m_site->exec(QStringLiteral("INSERT INTO RollCall (RollCallName, Device_ID, Boxnumber) VALUES "
                                        "('Night', ?, 12)"),
                         {dimmer()}));
        // Box 12 appears as "012", so it is looked up by its padded text.
        QTreeWidgetItem *stage = form.ListView()->findItems(QStringLiteral("012"), Qt::MatchExactly).value(0);
        QVERIFY(stage);
        // A click loads the item's box and type into the form; the Delete key acts on that device.
        emit form.ListView()->itemClicked(stage, 0);
        QCOMPARE(form.Boxnumbertextbox()->text(), QStringLiteral("012"));
        QCOMPARE(form.SelectedDeviceID(), dimmer());
        QTest::keyClick(form.ListView(), Qt::Key_Delete);
        // The Delete key removes box 12's installed row but leaves its Night membership in
        // RollCall.
        QCOMPARE(count(QStringLiteral("DevicesInstalled")), 1);
        QCOMPARE(count(QStringLiteral("RollCall")), 1);
        QCOMPARE(form.ListView()->topLevelItemCount(), 1);
    }

    void actions()
    {
        QVERIFY(
            m_site->exec(QStringLiteral("INSERT INTO RollCall (RollCallName, Device_ID, Boxnumber) VALUES "
                                        "('Night', ?, 7), ('Day', ?, 7)"),
                         {dimmer(), dimmer()}));
        RollCallForm form(m_site->db());
        // Saving before any name is picked is refused.
        form.SaveActionsButton_Click();
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{"You need to select a Rollcall Name to save these actions"});

        pickName(form, QStringLiteral("Night"));
        m_site->boxes().clear();
        form.SaveActionsButton_Click();
        // With no action checked, the refusal text starts with this sentence and goes on.
        QVERIFY(m_site->boxes().texts().value(0).startsWith(
            QStringLiteral("You should select an Action to take.\n\n")));
        m_site->boxes().clear();
        form.MacroCheck()->setChecked(true);
        form.SaveActionsButton_Click();
        // A checked macro box needs a macro chosen in the combo.
        QCOMPARE(
            m_site->boxes().texts(),
            QStringList{"You have not selected a macro to run but you have checked the Macro Check Box."});
        m_site->boxes().clear();
        form.MacroCombo()->setCurrentIndex(form.MacroCombo()->findText(QStringLiteral("After")));
        form.emailCheck()->setChecked(true);
        form.SaveActionsButton_Click();
        // A checked e-mail box needs a recipient.
        QCOMPARE(m_site->boxes().texts(),
                 QStringList{"You have not selected someone to email the report to"});
        form.RecipientTextbox()->setText(QStringLiteral("ops@site.example"));
        // Saving twice leaves one row for Night: the count in the query is 1.
        form.SaveActionsButton_Click();
        form.SaveActionsButton_Click();
        QCOMPARE(m_site
                     ->value(QStringLiteral("SELECT COUNT(*) || RollCall || emailRecipients || MacrotoRun "
                                            "FROM RollcallActions"))
                     .toString(),
                 QStringLiteral("1Nightops@site.exampleAfter"));

        // A roll call without actions shows none.
        pickName(form, QStringLiteral("Day"));
        // Picking a roll call with no RollcallActions row clears both checks, the recipient and
        // the macro choice.
        QVERIFY(!form.emailCheck()->isChecked());
        QVERIFY(form.RecipientTextbox()->text().isEmpty());
        QVERIFY(!form.MacroCheck()->isChecked());
        QCOMPARE(form.MacroCombo()->currentIndex(), -1);
        pickName(form, QStringLiteral("Night"));
        // Picking Night again reloads its saved macro and e-mail check.
        QCOMPARE(form.MacroCombo()->currentText(), QStringLiteral("After"));
        QVERIFY(form.emailCheck()->isChecked());

        if (const QByteArray dir = qgetenv("VANTOREL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            form.show();
            form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/rollcallform.png"));
        }

        // Deleting a roll call takes its members and actions.
        form.Deletebutton_Click();
        QCOMPARE(m_site->value(QStringLiteral("SELECT COUNT(*) FROM RollCall WHERE RollCallName = 'Night'"))
                     .toInt(),
                 0);
        QCOMPARE(count(QStringLiteral("RollcallActions")), 0);
        QCOMPARE(form.RollCallNameCombo()->count(), 1);
        QVERIFY(form.RollCallNameCombo()->currentText().isEmpty());
    }
};

QTEST_MAIN(TestRollCallForm)
#include "tst_rollcallform.moc"
