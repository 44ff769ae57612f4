/*
 * Checks LightBoxStore and the light-box and channel-levels windows against a real configuration
 * database. init gives each test slot a new ConfigSite, a freshly opened and upgraded database,
 * and a MessageBoxRecorder that answers Yes. cleanup tears these down in reverse order. The static
 * helpers query the database directly, so the checks look at stored rows rather than at the
 * store's own reports. Each slot writes its boxes through the store, or sometimes through raw SQL,
 * and then compares return codes, row counts, packets or widget state.
 */
#include "configdatabase.h"
#include "configsite.h"
#include "controlfixture.h"
#include "controlwindows.h"
#include "lightboxstore.h"
#include "messageboxrecorder.h"
#include "prismelchannellevelsform.h"
#include "prismellightboxform.h"
#include "velonpacket.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

// Light boxes and their named levels: what a save stores (and refuses), that a moved box keeps
// its rows and its levels follow it, what a delete does, and the levels window.
class TestLightBoxes : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigSite> m_site;
    // Records every message box and answers Yes, so the delete confirmation in lightBoxWindow goes
    // ahead; tests read its texts() and shown().
    std::unique_ptr<MessageBoxRecorder> m_boxes;

    // Builds a new store over the shared connection on each call; everything it knows is in the
    // database, so a second store sees the first one's saves.
    static LightBoxStore store() { return LightBoxStore(ConfigDatabase::db()); }
    // Reads the RS232 text stored for one level row and returns an empty string when the query
    // fails or no row has that id.
    static QString packetOf(qint64 levelId)
    {
        QSqlQuery q(ConfigDatabase::db());
        q.prepare(
            QStringLiteral("SELECT PrismelRS232 FROM PrismelChannelLevels WHERE PrismelChannelLevel_ID = ?"));
        q.addBindValue(levelId);
        return q.exec() && q.next() ? VelonPacket::trimmedText(q.value(0).toString().toLatin1()) : QString();
    }
    static int count(const QString &sql)
    {
        QSqlQuery q(ConfigDatabase::db());
        // Returns -1 on a failed query or an empty result, so a broken query can never match an
        // expected count of 0, 3 or 6.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // One description per channel of a box; the function-local static is built on first use and
    // shared by all slots.
    static const QStringList &descriptions()
    {
        static const QStringList d = {QStringLiteral("Colour"), QStringLiteral("Rotation"),
                                      QStringLiteral("Speed")};
        return d;
    }

private slots:
    // Runs before every slot: a site that isn't ready, or a database that won't open, stops the
    // slot with the reported error.
    void init()
    {
        m_site = std::make_unique<ConfigSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        QString error;
        QVERIFY2(ConfigDatabase::openAndUpgrade(&error), qPrintable(error));
        m_boxes = std::make_unique<MessageBoxRecorder>(QMessageBox::Yes);
    }
    void cleanup()
    {
        // Undoes init in reverse order, then wipes the Vantorel settings so no slot sees another's
        // stored choices.
        m_boxes.reset();
        ConfigDatabase::close();
        m_site.reset();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }

    void saves_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("result");
        // The enum results are stored as ints because the data column is declared int.
        const int done = int(LightBoxStore::Write::Done);
        const int refused = int(LightBoxStore::Write::Refused);
        QTest::newRow("new box") << 7 << 5 << 13 << descriptions() << done;
        QTest::newRow("box 0") << 0 << 5 << 13 << descriptions() << refused;
        QTest::newRow("box 256") << 256 << 5 << 13 << descriptions() << refused;
        QTest::newRow("area 0") << 7 << 0 << 13 << descriptions() << refused;
        // A box uses three channels from its first, so 254 would need 254..256.
        QTest::newRow("first channel 254") << 7 << 5 << 254 << descriptions() << refused;
        QTest::newRow("a description empty") << 7 << 5 << 13 << QStringList{"a", "", "c"} << refused;
        // saves() first puts box 4 in area 5 on 10..12: first channel 12 overlaps at 12, and 8
        // would take 8..10, overlapping at 10.
        QTest::newRow("channel of box 4") << 7 << 5 << 12 << descriptions() << refused;
        QTest::newRow("next channels of box 4") << 7 << 5 << 8 << descriptions() << refused;
        // Re-saving box 4 over its own channels is allowed, and the same channels in area 6 are
        // free.
        QTest::newRow("box 4 itself again") << 4 << 5 << 10 << descriptions() << done;
        QTest::newRow("another area") << 7 << 6 << 10 << descriptions() << done;
    }

    void saves()
    {
        QFETCH(int, number);
        QFETCH(int, area);
        QFETCH(int, first);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        LightBoxStore s = store();
        // Every row starts from box 4 in area 5 on channels 10, 11 and 12.
        QCOMPARE(s.save({4, 5, 10, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(int(s.save({number, area, first, texts})), result);
        // Each box is three rows, so a second new box makes 6; a refusal, or a re-save of box 4,
        // leaves 3.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrismelLightBox")),
                 result == int(LightBoxStore::Write::Done) && number != 4 ? 6 : 3);
    }

    void aSaveThatFailsPartWayChangesNothing()
    {
        QSqlQuery q(ConfigDatabase::db());
        // The trigger aborts only the insert of channel 15, the third channel of a box starting at
        // 13, so two rows go in before the save fails.
        QVERIFY(q.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PrismelLightBox WHEN NEW.Channel = 15"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        LightBoxStore s = store();
        QCOMPARE(s.save({7, 5, 13, descriptions()}), LightBoxStore::Write::Failed);
        QVERIFY(s.lastError().contains(QStringLiteral("refused")));
        // No rows remain, so the two earlier inserts were undone with the failed save.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrismelLightBox")), 0);
        // Channels 20..22 miss the trigger, so a save after a failure still goes through.
        QCOMPARE(s.save({7, 5, 20, descriptions()}), LightBoxStore::Write::Done);
    }

    void movedBoxKeepsItsRowsAndLevelsFollow()
    {
        LightBoxStore s = store();
        QCOMPARE(s.save({4, 3, 10, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 10, 255, QStringLiteral("Full")), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 10, 0, QStringLiteral("Off")), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 11, 128, QStringLiteral("RED")), LightBoxStore::Write::Done);
        // Levels are looked up by area and channel, not by box number.
        const QList<LightBoxStore::NamedLevel> first = s.levels(3, 10);
        QCOMPARE(first.size(), 2);
        // Each level stores a ready packet built from its box's area and channel.
        QCOMPARE(packetOf(first.at(1).id), QStringLiteral("1C 03 09 71 00 00 FF 68"));
        QCOMPARE(packetOf(first.at(0).id), QStringLiteral("1C 03 09 71 FF 00 FF 69"));
        QCOMPARE(packetOf(s.levels(3, 11).at(0).id), QStringLiteral("1C 03 0A 71 7F 00 FF E8"));

        // The row ids taken before the move show that the save updates rows in place instead of
        // replacing them.
        const QList<LightBoxStore::BoxChannel> before = s.channels(4);
        // Moves box 4 from area 3, channel 10, to area 5, channel 11; its channels become 11, 12
        // and 13.
        QCOMPARE(s.save({4, 5, 11, descriptions()}), LightBoxStore::Write::Done);
        const QList<LightBoxStore::BoxChannel> after = s.channels(4);
        QCOMPARE(after.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(after.at(k).id, before.at(k).id);
            QCOMPARE(after.at(k).channel, 11 + k);
        }
        // The same level row now yields a packet for area 5 and channel 11, so stored packets are
        // rewritten on a move.
        QCOMPARE(packetOf(first.at(1).id), QStringLiteral("1C 05 0A 71 00 00 FF 65"));
        // Levels hang on the channel row's id, so the list read before the move matches the one
        // read by row after it.
        QCOMPARE(s.levelsOf(after.at(0).id), first);

        // Named levels: one level and one name per channel; the same pair elsewhere is fine.
        QCOMPARE(s.addLevel(5, 11, 255, QStringLiteral("Other")), LightBoxStore::Write::Duplicate);
        // Channel 11 of area 5 now holds Full at 255 and Off at 0: level 255 repeats a level, and
        // the name Full repeats a name.
        QCOMPARE(s.addLevel(5, 11, 12, QStringLiteral("Full")), LightBoxStore::Write::Duplicate);
        // 256 is outside a byte, so it is refused rather than called a duplicate.
        QCOMPARE(s.addLevel(5, 11, 256, QStringLiteral("Over")), LightBoxStore::Write::Refused);
        QCOMPARE(s.addLevel(5, 12, 255, QStringLiteral("Full")), LightBoxStore::Write::Done);
        // Area 9 has no box on channel 1, so there is no channel to name a level on.
        QCOMPARE(s.addLevel(9, 1, 1, QStringLiteral("Nowhere")), LightBoxStore::Write::Refused);
    }

    void deleteTakesTheLevelsOrRefusesWhileMacrosUseThem()
    {
        LightBoxStore s = store();
        QCOMPARE(s.save({4, 3, 10, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 10, 128, QStringLiteral("RED")), LightBoxStore::Write::Done);
        const qint64 red = s.levels(3, 10).at(0).id;
        QSqlQuery q(ConfigDatabase::db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Macros (Macro_ID, Macro) VALUES (2, 'Show')")));
        QVERIFY(q.prepare(
            QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, PrismelChannelLevel_ID) VALUES (2, ?)")));
        q.addBindValue(red);
        QVERIFY(q.exec());
        // A MacrosDetails row pointing at the level blocks the delete; lastError then holds the
        // macro's name, and all three rows stay.
        QCOMPARE(s.remove(4), LightBoxStore::Write::InUse);
        QCOMPARE(s.lastError(), QStringLiteral("Show"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrismelLightBox")), 3);

        QVERIFY(q.exec(QStringLiteral("DELETE FROM MacrosDetails")));
        // With the reference gone, the delete takes the box rows and their levels too.
        QCOMPARE(s.remove(4), LightBoxStore::Write::Done);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrismelLightBox")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrismelChannelLevels")), 0);
    }

    void readsForMacroLines()
    {
        // A channel's levels as the macro editor offers them: in the order they were named.
        LightBoxStore s = store();
        QCOMPARE(s.save({4, 3, 10, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 10, 255, QStringLiteral("Full")), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 10, 0, QStringLiteral("Off")), LightBoxStore::Write::Done);
        const qint64 colour = s.channels(4).at(0).id;
        QList<QString> names;
        for (const LightBoxStore::NamedLevel &level : s.levelsAsAdded(colour))
            names << level.name;
        // levelsAsAdded keeps the order of addition: Full first, then Off.
        QCOMPARE(names, (QList<QString>{"Full", "Off"}));

        // A level with its box channel; with the box values missing once the box row is gone.
        const qint64 full = s.levelsAsAdded(colour).at(0).id;
        // levelInBox returns an empty value for an unknown id and a filled one otherwise.
        auto level = s.levelInBox(full);
        QVERIFY(level);
        QCOMPARE(level->name, QStringLiteral("Full"));
        QCOMPARE(level->box, 4);
        QCOMPARE(level->channel, 10);
        QCOMPARE(level->channelDescription, QStringLiteral("Colour"));
        QSqlQuery q(ConfigDatabase::db());
        // Deletes the box row behind the store's back; the level row itself stays.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM PrismelLightBox WHERE Channel = 10")));
        level = s.levelInBox(full);
        QVERIFY(level);
        QCOMPARE(level->name, QStringLiteral("Full"));
        // With no box row, the level is still found, but its box and channel read 0 and its
        // description is empty.
        QVERIFY(!level->box && !level->channel);
        QVERIFY(level->channelDescription.isEmpty());
        // Only two levels exist in this fresh database, so full + 100 matches none; finding
        // nothing still leaves lastError empty.
        QVERIFY(!s.levelInBox(full + 100));
        QVERIFY(s.lastError().isEmpty());
    }

    void lightBoxWindow()
    {
        ControlWindows windows({}, nullptr);
        PrismelLightBoxForm *form = windows.showLightBoxes();
        // A second call returns the same window instead of opening another.
        QCOMPARE(windows.showLightBoxes(), form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Each caption has room to spare on either side of its button.
        for (QPushButton *button :
             {form->Channel1Levelsbutton, form->Channel2Levelsbutton, form->Channel3Levelsbutton}) {
            const QFontMetrics metrics = button->fontMetrics();
            // Each button must be wider than its caption by at least four average characters.
            QVERIFY(button->width() >=
                    metrics.horizontalAdvance(button->text()) + 4 * metrics.averageCharWidth());
        }

        // Choosing an area before a box is refused with a critical box.
        form->chooseArea(5);
        QCOMPARE(m_boxes->texts(), QStringList{PrismelLightBoxForm::SelectBoxFirst});
        QCOMPARE(m_boxes->shown().last().icon, QMessageBox::Critical);

        QCOMPARE(store().save({4, 5, 10, descriptions()}), LightBoxStore::Write::Done);
        form->chooseBox(7);
        form->chooseArea(5);
        // Combo items run from channel 1, so item 9 is channel 10, marked as used by box 4.
        QCOMPARE(form->FirstChannelCombo->itemText(9), QStringLiteral("10 (used, box# 4)"));
        // Channel 12 lies inside box 4's 10..12, so it is refused and the combo is cleared to no
        // choice.
        form->chooseFirstChannel(12);
        QVERIFY(m_boxes->texts().last().startsWith(
            QStringLiteral("This channel is used by Lightbox number 4\r\r")));
        QCOMPARE(form->FirstChannelCombo->currentIndex(), -1);
        form->chooseFirstChannel(13);
        // The third channel is the first plus two: 13 gives 15.
        QCOMPARE(form->ThirdChannelLabel->text(), QStringLiteral("15"));

        // A refused save keeps every entry.
        form->FirstChannelTextBox->setText(QStringLiteral("Colour"));
        form->ThirdChannelTextBox->setText(QStringLiteral("Speed"));
        m_boxes->clear();
        // The second description is still empty, so the save is refused with NoDescription.
        form->SaveButton_Click();
        QCOMPARE(m_boxes->texts(), QStringList{PrismelLightBoxForm::NoDescription});
        QCOMPARE(form->FirstChannelTextBox->text(), QStringLiteral("Colour"));
        // Area combo items run from area 1, so index 4 is still area 5.
        QCOMPARE(form->AreaCombo->currentIndex(), 4);

        // "Channel Levels" stores the box first and opens the levels of that channel.
        form->SecondChannelTextBox->setText(QStringLiteral("Rotation"));
        // Opens the levels of the box's second channel after saving the box, so box 7 exists with
        // first channel 13 and the window shows channel 14.
        PrismelChannelLevelsForm *levels = form->ChannelLevels_Click(2);
        QVERIFY(levels);
        QCOMPARE(store().box(7)->firstChannel, 13);
        QCOMPARE(levels->ChannelLabel->text(), QStringLiteral("14"));
        QCOMPARE(levels->ChannelDescLabel->text(), QStringLiteral("Rotation"));

        // Delete through the button: a box whose levels a macro sends is refused before any
        // question; a free box is deleted after Yes.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Selecting box 4 loads its stored descriptions into the form.
        form->chooseBox(4);
        QCOMPARE(form->FirstChannelTextBox->text(), QStringLiteral("Colour"));
        QCOMPARE(store().addLevel(5, 10, 128, QStringLiteral("RED")), LightBoxStore::Write::Done);
        QVERIFY(
            ControlFixture::exec(QStringLiteral("INSERT INTO Macros (Macro_ID, Macro) VALUES (2, 'Show')")));
        QVERIFY(ControlFixture::exec(
            QStringLiteral("INSERT INTO MacrosDetails (Macro_ID, PrismelChannelLevel_ID) VALUES (2, ?)"),
            {store().levels(5, 10).at(0).id}));
        m_boxes->clear();
        QTest::mouseClick(form->Deletebutton, Qt::LeftButton);
        // The in-use refusal is the only box shown, so no Yes/No question was asked.
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Information);
        QVERIFY(m_boxes->texts().first().contains(QStringLiteral("Show")));
        QVERIFY(store().box(4));

        QVERIFY(ControlFixture::exec(QStringLiteral("DELETE FROM MacrosDetails")));
        m_boxes->clear();
        QTest::mouseClick(form->Deletebutton, Qt::LeftButton);
        // This time the one box is the question; the recorder answers Yes and the box is deleted.
        QCOMPARE(m_boxes->shown().size(), 1);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Question);
        QVERIFY(!store().box(4));
        // The box combo still shows the deleted number.
        QCOMPARE(form->LightBoxCombo->currentText(), QStringLiteral("4"));
    }

    void levelsWindow()
    {
        LightBoxStore s = store();
        QCOMPARE(s.save({4, 3, 10, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(s.save({6, 3, 20, descriptions()}), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 20, 200, QStringLiteral("BLUE")), LightBoxStore::Write::Done);
        QCOMPARE(s.addLevel(3, 21, 50, QStringLiteral("Clockwise Fast")), LightBoxStore::Write::Done);
        // Channel 12 belongs to box 4, the box this window is opened for.
        QCOMPARE(s.addLevel(3, 12, 50, QStringLiteral("Clockwise Fast")), LightBoxStore::Write::Done);

        // The window is opened on channel 10 of box 4, described as Colour.
        PrismelChannelLevelsForm form({}, QStringLiteral("3 Stage"), 10, QStringLiteral("Colour"), 4);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The level box shows a whole level, a decimal one too, with a character to spare.
        QStyleOptionFrame option;
        option.initFrom(form.LevelTextBox);
        const QFontMetrics metrics = form.LevelTextBox->fontMetrics();
        QVERIFY(form.LevelTextBox->style()
                    ->subElementRect(QStyle::SE_LineEditContents, &option, form.LevelTextBox)
                    .width() >=
                metrics.horizontalAdvance(QStringLiteral("127.5")) + metrics.averageCharWidth());
        // Box 4's own pair is no favourite.
        QCOMPARE(form.FavouritesCombo->count(), 1);
        // A favourite reads as its level, three spaces and its name.
        QCOMPARE(form.FavouritesCombo->itemText(0), QStringLiteral("200   BLUE"));

        form.LevelTextBox->setText(QStringLiteral("128"));
        // 128 of 255 is 50.196 %, shown to one decimal as 50.2.
        QCOMPARE(form.PercentLabel->text(), QStringLiteral("(50.2%)"));
        // A level without a description is refused with NeedBoth.
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), PrismelChannelLevelsForm::NeedBoth);
        form.ChannelLevelDescTextbox->setText(QStringLiteral("RED"));
        // Return in the description box adds the level; the list shows level, tab and name, and
        // the level box is emptied.
        QTest::keyClick(form.ChannelLevelDescTextbox, Qt::Key_Return);
        QCOMPARE(form.ChannelLevelsListBox->count(), 1);
        QCOMPARE(form.ChannelLevelsListBox->item(0)->text(), QStringLiteral("128\tRED"));
        QVERIFY(form.LevelTextBox->text().isEmpty());

        // 256 is out of range; 128 already on this channel is a duplicate.
        form.LevelTextBox->setText(QStringLiteral("256"));
        form.ChannelLevelDescTextbox->setText(QStringLiteral("Too much"));
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), PrismelChannelLevelsForm::OutOfRange);
        form.LevelTextBox->setText(QStringLiteral("128"));
        form.enterbutton_Click();
        QCOMPARE(m_boxes->texts().last(), PrismelChannelLevelsForm::Duplicate);

        // A favourite is added at once and leaves the favourites.
        form.FavouritesCombo->setCurrentIndex(0);
        // Choosing the favourite adds it at once and takes it out of the combo.
        form.FavouritesCombo_Click(0);
        QCOMPARE(form.ChannelLevelsListBox->count(), 2);
        QCOMPARE(form.FavouritesCombo->count(), 0);

        form.ChannelLevelsListBox->setCurrentRow(0);
        // The Delete key removes the selected row, 128 RED, and leaves BLUE.
        QTest::keyClick(form.ChannelLevelsListBox, Qt::Key_Delete);
        QCOMPARE(form.ChannelLevelsListBox->count(), 1);
        QCOMPARE(form.ChannelLevelsListBox->item(0)->text(), QStringLiteral("200\tBLUE"));
    }

    // The levels window destroyed (its light-box window or the client going) while the level box
    // has the focus: the box reports that its editing finished, and nothing of the half-destroyed
    // window may run then (the box would be rewritten to its leading number).
    void levelsWindowDestroyedWhileEditing()
    {
        // Deleted with delete, not closed, while the level box has the focus and holds "12 red".
        auto *form =
            new PrismelChannelLevelsForm({}, QStringLiteral("3 Stage"), 10, QStringLiteral("Colour"), 4);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->LevelTextBox->setFocus();
        QTest::keyClicks(form->LevelTextBox, QStringLiteral("12 red"));
        // Both spies are attached after typing, so they count only signals sent while the window
        // is destroyed.
        QSignalSpy rewritten(form->LevelTextBox, &QLineEdit::textChanged);
        QSignalSpy finished(form->LevelTextBox, &QLineEdit::editingFinished);
        delete form;
        // Exactly one editingFinished, and no textChanged, so the text was never rewritten during
        // teardown.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rewritten.count(), 0);
    }
};

// Builds the application and runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestLightBoxes)
#include "tst_lightboxes.moc"
