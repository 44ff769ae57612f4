/*
 * Drives the Schedule Groups window offscreen through its controls, over a configuration database
 * that ConfigSite prepares for each test. Helpers insert groups and dates directly with SQL and
 * read values back, so each test can set up rows and then check both the widgets and the stored
 * tables. The clock is faked to 24 May 2024 and the locale is English (United Kingdom), so the
 * date picker and list texts are fixed. A MessageBoxRecorder answers every message box and records
 * its text and buttons. Tests cover adding groups, adding and removing dates, renaming, deleting
 * groups and what happens to the Scheduler rows that use them, selecting by position, filling the
 * editor's combos, and opening the window from the main window's menu.
 */
#include "clock.h"
#include "configdatabase.h"
#include "configsite.h"
#include "datetext.h"
#include "messageboxrecorder.h"
#include "schedulegroupcombos.h"
#include "schedulegroupsform.h"
#include "schedulerenamegroupform.h"
#include "sqlitedatabase.h"
#include "vantorel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The "Schedule Groups" window and its rename dialog, driven through their controls offscreen,
// over a site's configuration database.
class TestScheduleGroupsForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addGroup_data();
    void addGroup();
    void datesInDateOrderOncePerGroup();
    void removeDate();
    void renameGroup();
    void deleteGroupFreesItsRules();
    void selectGroupByPosition();
    void editorListsInGroupOrder();
    void reachableFromTheSchedulerMenu();

private:
    QStringList texts(const QListWidget *list) const;
    int addGroupRow(const QString &name);
    void addDateRow(int group, const QDate &date);
    QVariant value(const QString &sql);
    void typeGroup(const QString &name);
    void addDate(const QDate &date);

    // The members are built in init and released in cleanup, so each test starts from a fresh
    // site, database, recorder and form.
    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<ScheduleGroupsForm> m_form;
};

void TestScheduleGroupsForm::init()
{
    // The date picker opens on today, so fixing the clock makes its starting date 24 May 2024.
    Clock::setFake(QDateTime(QDate(2024, 5, 24), QTime(12, 0)));
    DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_site = std::make_unique<ConfigSite>();
    // Setup stops the test with ConfigSite's error when the site cannot be prepared. The database
    // path used next comes from ConfigDatabase.
    QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
    m_db = std::make_unique<SqliteDatabase>(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    // Every message box raised during a test is answered Yes unless the test puts in a different
    // recorder.
    m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
    m_form = std::make_unique<ScheduleGroupsForm>(m_db->db());
    m_form->show();
}

void TestScheduleGroupsForm::cleanup()
{
    // The form is released before the database it was given, and the site goes last.
    m_form.reset();
    m_boxes.reset();
    m_db.reset();
    m_site.reset();
    DateText::resetLocale();
    Clock::clearFake();
}

QStringList TestScheduleGroupsForm::texts(const QListWidget *list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int TestScheduleGroupsForm::addGroupRow(const QString &name)
{
    // Bypasses the form to set up rows. A failed insert stops the whole run with qFatal. The
    // returned value is the new row's ID.
    QSqlQuery q(m_db->db());
    q.prepare(QStringLiteral("INSERT INTO ScheduleGroups (ScheduleGroup) VALUES (?)"));
    q.addBindValue(name);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    return q.lastInsertId().toInt();
}

void TestScheduleGroupsForm::addDateRow(int group, const QDate &date)
{
    QSqlQuery q(m_db->db());
    q.prepare(
        QStringLiteral("INSERT INTO ScheduleGroupDates (ScheduleGroup_ID, ScheduleGroupDate) VALUES (?, ?)"));
    q.addBindValue(group);
    // Dates are stored as ISO text such as 2024-12-25, the same form the form's own inserts
    // produce.
    q.addBindValue(date.toString(Qt::ISODate));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

// Returns the first column of the first row. A failed query or an empty result gives an invalid
// QVariant, whose toInt() is 0.
QVariant TestScheduleGroupsForm::value(const QString &sql)
{
    QSqlQuery q(m_db->db());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

void TestScheduleGroupsForm::typeGroup(const QString &name)
{
    // The box is cleared first so that text from an earlier call is not prepended. Return in the
    // name box adds the group.
    m_form->GroupNameTextBox->clear();
    QTest::keyClicks(m_form->GroupNameTextBox, name);
    QTest::keyClick(m_form->GroupNameTextBox, Qt::Key_Return);
}

void TestScheduleGroupsForm::addDate(const QDate &date)
{
    m_form->DatePicker->setDate(date);
    QTest::mouseClick(m_form->AddDateButton, Qt::LeftButton);
}

void TestScheduleGroupsForm::addGroup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("cleaned") << "Public Holidays 2024!"
                             << "Public Holidays 2024"
                             << "";
    QTest::newRow("only punctuation")
        << "!?-"
        << ""
        << "You need to enter a Name for the Group before adding it to the list";
    QTest::newRow("existing name")
        << "shutdown  "
        << ""
        << "That Group Name already exists, please select another, or rename the existing one first";
}

void TestScheduleGroupsForm::addGroup()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    // The existing Shutdown group lets the duplicate row clash with it; the list must be refreshed
    // to show the inserted row.
    addGroupRow(QStringLiteral("Shutdown"));
    m_form->RefreshScheduleGroupList();

    typeGroup(typed); // Enter in the name box adds
    // Only the failing rows raise a box, and each raises exactly one. "shutdown  " clashes with
    // Shutdown despite the case and the trailing spaces, and "!?-" is left empty once its
    // punctuation is removed.
    QCOMPARE(m_boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QStringList expected{QStringLiteral("Shutdown")};
    if (!stored.isEmpty())
        expected << stored;
    QCOMPARE(texts(m_form->ScheduleGroupList), expected);
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ScheduleGroups")).toInt(), int(expected.size()));
    // After an add no group is selected, so the date controls stay disabled.
    QCOMPARE(m_form->ScheduleGroupList->currentRow(), -1);
    QVERIFY(!m_form->AddDateButton->isEnabled());
}

void TestScheduleGroupsForm::datesInDateOrderOncePerGroup()
{
    addGroupRow(QStringLiteral("Holidays"));
    addGroupRow(QStringLiteral("Shutdown"));
    m_form->RefreshScheduleGroupList();
    QCOMPARE(m_form->DatePicker->date(), QDate(2024, 5, 24)); // today

    // Without a group the date side is off, and a click that still reaches it changes nothing.
    QVERIFY(!m_form->DatesinGroupList->isEnabled());
    // Calls the slot directly, past the disabled button, to show that no date row is written
    // without a group.
    m_form->AddDateButton_Click();
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ScheduleGroupDates")).toInt(), 0);

    // A real mouse click on the first item's centre selects Holidays and enables the date side.
    QTest::mouseClick(m_form->ScheduleGroupList->viewport(), Qt::LeftButton, {},
                      m_form->ScheduleGroupList->visualItemRect(m_form->ScheduleGroupList->item(0)).center());
    QVERIFY(m_form->AddDateButton->isEnabled());
    addDate(QDate(2024, 12, 25));
    addDate(QDate(2024, 1, 1));
    // The repeated 25 December raises one box and is not stored again. The list shows the two
    // dates in date order, not in the order they were added.
    addDate(QDate(2024, 12, 25));
    QCOMPARE(m_boxes->texts(),
             QStringList{QStringLiteral("That date already exists in this Schedule Group")});
    QCOMPARE(texts(m_form->DatesinGroupList), (QStringList{"01/01/2024", "25/12/2024"}));

    // The same date in another group is its own.
    m_form->SelectGroup(1);
    QVERIFY(texts(m_form->DatesinGroupList).isEmpty());
    addDate(QDate(2024, 12, 25));
    QCOMPARE(texts(m_form->DatesinGroupList), QStringList{"25/12/2024"});
    // Still one box: the same date in a second group is no duplicate.
    QCOMPARE(m_boxes->shown().size(), 1);
    // Shutdown was inserted second, so its ID is 2 and its date is stored as ISO text.
    QCOMPARE(
        value(QStringLiteral("SELECT ScheduleGroupDate FROM ScheduleGroupDates WHERE ScheduleGroup_ID = 2")),
        QVariant(QStringLiteral("2024-12-25")));
}

void TestScheduleGroupsForm::removeDate()
{
    addGroupRow(QStringLiteral("Holidays"));
    const int group = addGroupRow(QStringLiteral("Shutdown"));
    addDateRow(group, QDate(2024, 12, 24));
    addDateRow(group, QDate(2024, 12, 27));
    m_form->RefreshScheduleGroupList();
    // Selects Shutdown, the group holding both dates.
    m_form->SelectGroup(1);

    // With a group but no date selected, the remove button only explains what is needed.
    QTest::mouseClick(m_form->RemoveDateButton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
             QStringList{QStringLiteral("You need to select a Date that you wish to remove from the list")});

    m_boxes->clear();
    m_form->DatesinGroupList->setCurrentRow(1);
    QTest::mouseClick(m_form->RemoveDateButton, Qt::LeftButton);
    // The confirmation names the date in the list's format and ends with two CRLF pairs. The
    // recorder answers Yes, so 27/12/2024 is removed.
    QCOMPARE(m_boxes->texts(),
             QStringList{QStringLiteral("Are you sure you wish to remove the Date:  27/12/2024?\r\n\r\n")});
    QCOMPARE(m_boxes->shown().at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    // The group stays selected with its remaining date.
    QCOMPARE(m_form->ScheduleGroupList->currentRow(), 1);
    QCOMPARE(texts(m_form->DatesinGroupList), QStringList{"24/12/2024"});
}

void TestScheduleGroupsForm::renameGroup()
{
    addGroupRow(QStringLiteral("Holidays"));
    addGroupRow(QStringLiteral("Shutdown"));
    m_form->RefreshScheduleGroupList();

    QTest::mouseClick(m_form->RenameGroupButton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral(
                                   "You need to select a Group from the List in order to Rename a Group")});
    // Without a selection no dialog is created.
    QVERIFY(!m_form->renameDialog());

    m_boxes->clear();
    m_form->SelectGroup(0);
    QTest::mouseClick(m_form->RenameGroupButton, Qt::LeftButton);
    ScheduleRenameGroupForm *dialog = m_form->renameDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Group"));
    QCOMPARE(dialog->OldGroupNameLabel->text(), QStringLiteral("Holidays"));

    // Each attempt clears the new-name box, types a name and presses Return, which submits it.
    const auto rename = [dialog](const QString &name) {
        dialog->NewGroupNameTextBox->clear();
        QTest::keyClicks(dialog->NewGroupNameTextBox, name);
        QTest::keyClick(dialog->NewGroupNameTextBox, Qt::Key_Return);
    };
    // "#*" is left empty once its punctuation is removed. "SHUTDOWN" clashes with Shutdown
    // regardless of case. Both leave the dialog open.
    rename(QStringLiteral("#*"));
    rename(QStringLiteral("SHUTDOWN"));
    QCOMPARE(m_boxes->texts(), (QStringList{"You have not entered a valid name for the Group",
                                            "That Group Name already exists, please select another"}));
    QVERIFY(dialog->isVisible());

    // The QPointer turns null once the dialog object is destroyed. QTRY_VERIFY keeps running the
    // event loop until that happens.
    QPointer<ScheduleRenameGroupForm> watched(dialog);
    rename(QStringLiteral("Public Holidays!"));
    QTRY_VERIFY(!watched); // closed and gone
    // The new name has its "!" removed, keeps its place in the list, and leaves no group selected.
    QCOMPARE(texts(m_form->ScheduleGroupList), (QStringList{"Public Holidays", "Shutdown"}));
    QCOMPARE(m_form->ScheduleGroupList->currentRow(), -1);
}

void TestScheduleGroupsForm::deleteGroupFreesItsRules()
{
    const int kept = addGroupRow(QStringLiteral("Holidays"));
    const int group = addGroupRow(QStringLiteral("Shutdown"));
    addDateRow(group, QDate(2024, 12, 27));
    addDateRow(kept, QDate(2024, 12, 25));
    QSqlQuery q(m_db->db());
    // Scheduler rows refer to macro 1, so a macro row is inserted first.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Macros (Macro) VALUES ('Lights On')")));
    // Schedule 1 uses Shutdown as its exceptions group and schedule 2 runs on Shutdown's dates.
    // Schedule 3 uses Holidays for its exceptions, so it must be left alone.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Scheduler (Scheduler_ID, Macro_ID, StartDate, ExceptionsGroup_ID) "
                              "VALUES (1, 1, '2024-05-01T08:00:00', %1)")
                   .arg(group)));
    QVERIFY(q.exec(
        QStringLiteral("INSERT INTO Scheduler (Scheduler_ID, Macro_ID, StartDate, GroupDate, Group_ID) "
                       "VALUES (2, 1, '2024-05-01T08:00:00', 1, %1)")
            .arg(group)));
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO Scheduler (Scheduler_ID, Macro_ID, StartDate, ExceptionsGroup_ID) "
                              "VALUES (3, 1, '2024-05-01T08:00:00', %1)")
                   .arg(kept)));
    m_form->RefreshScheduleGroupList();
    m_form->SelectGroup(1);

    // Answered No: nothing changes.
    m_boxes.reset(); // one answerer at a time
    m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::No);
    // Answered No: the group count stays at 2, but the dates list is empty afterwards, so the
    // group is selected again before the second attempt.
    QTest::mouseClick(m_form->DeleteGroupbutton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
             QStringList{
                 QStringLiteral("Are you sure you wish to delete the Group:  Shutdown?\r\n\r\nAny Schedules "
                                "that refer to this Group will be deleted.\r\nAny Schedules that refer to "
                                "this Group in Exceptions, will no longer have these Exceptions")});
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ScheduleGroups")).toInt(), 2);
    QVERIFY(texts(m_form->DatesinGroupList).isEmpty());

    m_boxes.reset();
    m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
    m_form->SelectGroup(1);
    QTest::mouseClick(m_form->DeleteGroupbutton, Qt::LeftButton);
    QCOMPARE(texts(m_form->ScheduleGroupList), QStringList{"Holidays"});
    // Deleting Shutdown clears schedule 1's exceptions group to NULL and removes schedule 2
    // entirely. Schedule 3 still points at Holidays.
    QVERIFY(
        value(QStringLiteral("SELECT ExceptionsGroup_ID FROM Scheduler WHERE Scheduler_ID = 1")).isNull());
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM Scheduler WHERE Scheduler_ID = 2")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT ExceptionsGroup_ID FROM Scheduler WHERE Scheduler_ID = 3")).toInt(),
             kept);
    // Only Holidays' 25 December row remains; Shutdown's dates go with the group.
    QCOMPARE(value(QStringLiteral("SELECT count(*) FROM ScheduleGroupDates")).toInt(), 1);

    m_boxes->clear();
    // The deletion leaves nothing selected, so a second click only asks for a group.
    QTest::mouseClick(m_form->DeleteGroupbutton, Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral(
                                   "You need to select a Group from the List in order to delete a Group")});
}

void TestScheduleGroupsForm::selectGroupByPosition()
{
    addGroupRow(QStringLiteral("Holidays"));
    addGroupRow(QStringLiteral("Shutdown"));
    // Stocktake is the third group and the only one given a date.
    addDateRow(addGroupRow(QStringLiteral("Stocktake")), QDate(2024, 7, 1));
    m_form->RefreshScheduleGroupList();

    // The editor passes its combo's position less the "<No Exceptions>" entry.
    m_form->SelectGroup(2);
    // Position 2 is the third row, Stocktake; its date shows and adding dates is enabled.
    QCOMPARE(m_form->ScheduleGroupList->currentItem()->text(), QStringLiteral("Stocktake"));
    QCOMPARE(texts(m_form->DatesinGroupList), QStringList{"01/07/2024"});
    QVERIFY(m_form->AddDateButton->isEnabled());

    // A position from lists filled before groups were deleted selects nothing.
    m_form->SelectGroup(7);
    // An out-of-range position clears the selection and the dates, disables adding, and shows no
    // box.
    QCOMPARE(m_form->ScheduleGroupList->currentRow(), -1);
    QVERIFY(texts(m_form->DatesinGroupList).isEmpty());
    QVERIFY(!m_form->AddDateButton->isEnabled());
    QVERIFY(m_boxes->shown().isEmpty());
}

void TestScheduleGroupsForm::editorListsInGroupOrder()
{
    addGroupRow(QStringLiteral("Shutdown"));
    addGroupRow(QStringLiteral("Holidays"));
    // The exceptions combo and the group-dates combo are filled from the same ScheduleGroups read.
    QComboBox exceptions;
    QComboBox groupDates;
    // The stale entry checks that the group-dates combo is cleared before it is filled.
    groupDates.addItem(QStringLiteral("stale"));
    ScheduleGroupCombos::RefreshExceptionsList(&exceptions, &groupDates, ScheduleGroups(m_db->db()));
    // Three entries: "<No Exceptions>" with data 0, then Shutdown and Holidays with their IDs 1
    // and 2, in insertion order rather than by name.
    QCOMPARE(exceptions.count(), 3);
    QCOMPARE(exceptions.itemText(0), QStringLiteral("<No Exceptions>"));
    QCOMPARE(exceptions.itemData(0).toInt(), 0);
    QCOMPARE(exceptions.itemText(2), QStringLiteral("Holidays"));
    QCOMPARE(exceptions.itemData(2).toInt(), 2);
    // The group-dates combo has no "<No Exceptions>" entry, so its positions are one lower than
    // the exceptions combo's.
    QCOMPARE(groupDates.count(), 2);
    QCOMPARE(groupDates.itemText(0), QStringLiteral("Shutdown"));
    QCOMPARE(groupDates.itemData(0).toInt(), 1);
    // Neither combo is left with a current entry after filling.
    QCOMPARE(exceptions.currentIndex(), -1);
    QCOMPARE(groupDates.currentIndex(), -1);
    m_form->RefreshScheduleGroupList();
    QCOMPARE(texts(m_form->ScheduleGroupList), (QStringList{"Shutdown", "Holidays"}));
}

void TestScheduleGroupsForm::reachableFromTheSchedulerMenu()
{
    // The form and the test's database handle are released so that the window works on its own
    // connection.
    m_form.reset();
    m_db.reset();
    Vantorel window;
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);
    // The menu action is found by its object name, and its visible text is checked separately.
    auto *action = window.findChild<QAction *>(QStringLiteral("ScheduleGroups"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("Schedule Groups"));
    action->trigger();
    auto *form = window.findChild<ScheduleGroupsForm *>();
    QVERIFY(form && form->isVisible());
    // It works on the client's own database.
    QTest::keyClicks(form->GroupNameTextBox, QStringLiteral("Holidays"));
    QTest::keyClick(form->GroupNameTextBox, Qt::Key_Return);
    QCOMPARE(texts(form->ScheduleGroupList), QStringList{"Holidays"});
}

QTEST_MAIN(TestScheduleGroupsForm)
#include "tst_schedulegroupsform.moc"
