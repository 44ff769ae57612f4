#include "areachannelstore.h"
#include "busstate.h"
#include "channelrow.h"
#include "channelseek.h"
#include "configdatabase.h"
#include "controlfixture.h"
#include "levelcommands.h"
#include "presetform.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

// The light-levels editor on the simulated bus: it follows an area's preset and reads its
// levels without sending anything back, a slider moved by the operator sets the channel, the
// rows in view are asked by their place, the seek asks before it touches the stored channels,
// and the levels are saved into presets for areas 1..255 only.
// The longest wait for the bus and the form's timers: generous, for a loaded machine.
constexpr int WaitMs = 20000;

class TestPresetForm : public QObject
{
    Q_OBJECT

    static QString text(const QByteArray &packet) { return VelonPacket::trimmedText(packet); }
    static QList<int> askedChannels(const ControlFixture &f)
    {
        QList<int> channels;
        for (const QString &t : f.sentWithOpcode(VelonPacket::AskChannelLevel))
            channels << t.mid(6, 2).toInt(nullptr, 16) + 1;
        return channels;
    }
    static void addChannels(int area, const QList<int> &channels, const QString &name = QStringLiteral(" "))
    {
        for (int c : channels)
            QVERIFY(ControlFixture::exec(
                QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"),
                {area, c, name}));
    }

    // Shows the editor with the rows of an area built, as "Refresh Now" builds them.
    static void showRows(PresetForm &form, int area)
    {
        form.show();
        form.selectArea(area);
        // The test builds the rows itself: the check of the area's preset would build them again.
        form.CheckPresetTimer.stop();
        // The previous area's rows go 40 ms after the choice.
        QTRY_VERIFY(!form.UnloadControlsTimer.isActive());
        form.LoadChannelSliders();
    }

private slots:
    void levelPackets()
    {
        QCOMPARE(text(LevelCommands::requestLevelPacket(1, 1)), QStringLiteral("1C 01 00 61 00 00 FF 83"));
        QCOMPARE(text(LevelCommands::savePresetPacket(200, 96)), QStringLiteral("1C C8 5F 09 00 00 FF B5"));
        QCOMPARE(ChannelRow::bulbColour(0), QColor(0, 0, 0));
        QCOMPARE(ChannelRow::bulbColour(1), QColor(101, 101, 0));
        QCOMPARE(ChannelRow::bulbColour(100), QColor(255, 255, 0));
    }

    void followsThePresetAndReadsLevelsWithoutSending()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(2, {1, 2, 3, 4});
        PresetForm form(f.services);
        form.show();
        form.selectArea(2);
        QCOMPARE(f.sentWithOpcode(VelonPacket::AskCurrentPreset), QStringList{"1C 02 00 63 00 00 FF 80"});

        // The area answers preset 1 (full): 600 ms later the list shows it, the rows are built and
        // read; nothing is recalled and no level is sent back.
        QTRY_COMPARE_WITH_TIMEOUT(form.PresetCombo->currentIndex(), 0, WaitMs);
        QCOMPARE(form.rowChannels(), (QList<int>{1, 2, 3, 4}));
        QTRY_COMPARE_WITH_TIMEOUT(form.row(4)->LevelScroll->value(), 100, WaitMs);
        QTRY_VERIFY(!form.row(1)->QueryChannelLabel->isVisible());
        const QList<int> asked = askedChannels(f);
        QCOMPARE(QSet<int>(asked.cbegin(), asked.cend()), (QSet<int>{1, 2, 3, 4}));
        QVERIFY(f.sentWithOpcode(0x00).isEmpty());
        QVERIFY(f.sentWithOpcode(VelonPacket::SetChannel).isEmpty());

        // A wall panel recalls preset 2 (level 128): the follower shows it and the refresh reads
        // 50 %, still without a packet of its own.
        f.clearSent();
        QVERIFY(f.bus().inject(VantorelModule::PresetPacket(2, 2)));
        QTRY_COMPARE_WITH_TIMEOUT(form.PresetCombo->currentIndex(), 1, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(form.row(2)->LevelScroll->value(), 50, WaitMs);
        QCOMPARE(form.row(2)->LevelPercentageTextBox->text(), QStringLiteral("50"));
        f.clearSent();
        form.RefreshButton->click();
        // The answers of the refresh settle before the operator moves a slider: every channel is
        // asked for again, no refresh is still to come, and each row's "?" goes once its answer
        // is in.
        const auto settled = [&] {
            if (askedChannels(f).size() < 4 || form.CallRefreshbuttonTimer.isActive())
                return false;
            for (int channel = 1; channel <= 4; ++channel)
                if (form.row(channel)->QueryChannelLabel->isVisible())
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), WaitMs);
        // A "?" goes at the first answer; when the follower's refresh asked too, the second
        // answers are still to come: they are in once a marker put on the bus after every
        // question has come back.
        QTRY_VERIFY_WITH_TIMEOUT(f.link().serial().outbox().isEmpty(), WaitMs);
        QVERIFY(f.waitForQuietLine(WaitMs));
        QVERIFY(f.sentWithOpcode(VelonPacket::SetChannel).isEmpty());
        QVERIFY(f.sentWithOpcode(0x01).isEmpty());

        // The operator's move sets the channel on the bus; full is sent as level 1.
        QTRY_COMPARE(form.row(1)->LevelScroll->value(), 50);
        QTRY_COMPARE(form.row(3)->LevelScroll->value(), 50);
        f.clearSent();
        form.row(3)->LevelScroll->setFocus();
        QTest::keyClick(form.row(3)->LevelScroll, Qt::Key_Home);
        QTest::keyClick(form.row(1)->LevelScroll, Qt::Key_End);
        QCOMPARE(f.sentWithOpcode(VelonPacket::SetChannel),
                 (QStringList{text(VantorelModule::ChannelLevelPacket(2, 3, 255)),
                              text(VantorelModule::ChannelLevelPacket(2, 1, 1))}));
        QTRY_COMPARE_WITH_TIMEOUT(f.bus().command(QStringLiteral("level 2 3")), QStringLiteral("OK 255"),
                                  5000);
        QCOMPARE(form.row(3)->LevelScroll->value(), 0);
        QVERIFY2(form.row(3)->lightbulb->styleSheet().contains(QStringLiteral("#000000")),
                 qPrintable(form.row(3)->lightbulb->styleSheet()));

        // A typed percentage is the operator's too.
        form.row(4)->LevelPercentageTextBox->setText(QStringLiteral("30"));
        QTest::keyClick(form.row(4)->LevelPercentageTextBox, Qt::Key_Return);
        QCOMPARE(f.sentWithOpcode(VelonPacket::SetChannel).last(),
                 text(VantorelModule::ChannelLevelPacket(2, 4, 178)));

        // The operator's choice of preset recalls it.
        f.clearSent();
        form.PresetCombo->setCurrentIndex(2);
        emit form.PresetCombo->activated(2);
        QCOMPARE(f.sentWithOpcode(0x02), QStringList{text(VantorelModule::PresetPacket(2, 3))});
    }

    void levelReportsMoveOnlyFreeSliders()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(6, {1, 2});
        PresetForm form(f.services);
        showRows(form, 6);
        QTRY_VERIFY_WITH_TIMEOUT(form.row(2) && form.row(2)->LevelScroll->value() == 100, WaitMs);
        f.clearSent();
        // A "Don't Care" report hides the slider; a later level shows it again.
        emit f.link().decoder().channelLevelHeard(6, 1, 0, VelonPacket::ChannelLevelReport);
        QVERIFY(form.row(1)->isDontCare());
        emit f.link().decoder().channelLevelHeard(6, 1, 128, VelonPacket::ChannelLevelReport);
        QVERIFY(!form.row(1)->isDontCare());
        QCOMPARE(form.row(1)->LevelScroll->value(), 50);
        // Another area's report and a report while the operator holds a slider change nothing.
        emit f.link().decoder().channelLevelHeard(7, 1, 255, VelonPacket::ChannelLevelReport);
        form.LevelisbeingAdjusted = true;
        emit f.link().decoder().channelLevelHeard(6, 2, 255, VelonPacket::SetChannel);
        form.LevelisbeingAdjusted = false;
        QCOMPARE(form.row(1)->LevelScroll->value(), 50);
        QCOMPARE(form.row(2)->LevelScroll->value(), 100);
        QVERIFY(f.sent().isEmpty());
    }

    void rowsInViewAreAskedByTheirPlace()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QList<int> channels;
        for (int c = 101; c <= 140; ++c)
            channels << c;
        addChannels(5, channels);
        PresetForm form(f.services);
        form.show();
        form.selectArea(5);
        form.CheckPresetTimer.stop(); // the rows are built by hand here, and asked once
        QTRY_VERIFY(!form.UnloadControlsTimer.isActive()); // the previous area's rows go after 40 ms
        f.clearSent();
        form.LoadChannelSliders();
        const QList<int> shown = form.channelsInView();
        QVERIFY(shown.contains(101));
        QVERIFY(!shown.contains(140));
        // The rows in view, each asked (a refresh that the scroll bar's settling starts may ask
        // them a second time).
        const QList<int> asked = askedChannels(f);
        QCOMPARE(QSet<int>(asked.cbegin(), asked.cend()), QSet<int>(shown.cbegin(), shown.cend()));

        f.clearSent();
        form.Frame1->verticalScrollBar()->setValue(form.Frame1->verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(askedChannels(f).contains(140), WaitMs);
        QVERIFY(!askedChannels(f).contains(101));
        QCOMPARE(form.rowChannels().size(), 40); // nothing built twice
    }

    void seekAsksBeforeItTouchesTheNames_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps every name") << int(QMessageBox::No);
        QTest::newRow("Yes replaces them once finished") << int(QMessageBox::Yes);
    }

    void seekAsksBeforeItTouchesTheNames()
    {
        QFETCH(int, answer);
        ControlFixture f{QMessageBox::StandardButton(answer)};
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(3, {1}, QStringLiteral("Downlights"));
        addChannels(3, {9}, QStringLiteral("Gone"));
        PresetForm form(f.services);
        showRows(form, 3);
        QTRY_COMPARE_WITH_TIMEOUT(f.link().state().ChannelLevel(3, 1), 1, WaitMs);
        // The bus knows channels 1-4 of area 3 from these answers.
        for (int c = 2; c <= 4; ++c)
            LevelCommands(f.services.send, {}).RequestlevelofChannel(3, c);
        QTRY_VERIFY_WITH_TIMEOUT(f.link().state().ChannelLevel(3, 4) != BusState::NoLevel, WaitMs);

        form.seekchannelsbutton->click();
        QCOMPARE(f.boxes.texts(), QStringList{PresetForm::RescanQuestion});
        const QList<AreaChannelStore::Channel> before{{1, "Downlights"}, {9, "Gone"}};
        AreaChannelStore store(ConfigDatabase::db());
        if (answer == QMessageBox::No) {
            QVERIFY(!form.seek()->isRunning());
            QCOMPARE(store.channels(3), before);
            QVERIFY(form.seekchannelsbutton->isVisible());
            return;
        }
        QVERIFY(form.seek()->isRunning());
        QVERIFY(form.StopChannelSeekbutton->isVisible());
        QCOMPARE(store.channels(3), before); // untouched while the seek runs
        form.StopChannelSeekbutton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.seek()->isRunning(), WaitMs);
        QCOMPARE(store.channels(3),
                 (QList<AreaChannelStore::Channel>{{1, "Downlights"}, {2, " "}, {3, " "}, {4, " "}}));
        QVERIFY(form.AreaCombo->isEnabled());
    }

    void seekReportsEveryChannelHeard()
    {
        BusState state;
        QList<int> asked;
        ChannelSeek seek(state, [&](int area, int channel) {
            asked << channel;
            if (area == 4 && channel >= 1 && channel <= 3)
                state.setChannelLevel(area, channel, channel == 2 ? 0 : 128); // "Don't Care" counts too
        });
        seek.timer().setInterval(0);
        QList<int> found;
        connect(&seek, &ChannelSeek::finished, this,
                [&](int, const QList<int> &channels) { found = channels; });
        seek.start(4);
        QTRY_VERIFY(!seek.isRunning());
        QCOMPARE(asked.size(), 512); // 0..255, twice each
        QCOMPARE(asked.first(), 0);
        QCOMPARE(found, (QList<int>{1, 2, 3}));
        QCOMPARE(seek.nextChannel(), 0);
    }

    void savesPresetsOfRealAreasOnly()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(2, {1});
        PresetForm form(f.services);
        form.show();

        // Nothing chosen yet: refused with a message, nothing sent.
        form.SaveButton->click();
        QCOMPARE(f.boxes.texts(), QStringList{LevelCommands::SaveRefusal});
        QVERIFY(f.sentWithOpcode(VelonPacket::SavePreset).isEmpty());

        form.selectArea(2);
        QTRY_COMPARE_WITH_TIMEOUT(form.PresetCombo->currentIndex(), 0, WaitMs);
        form.SaveButton->click();
        QCOMPARE(f.sentWithOpcode(VelonPacket::SavePreset), QStringList{"1C 02 00 09 00 00 FF DA"});
        QCOMPARE(f.monitorLines(LevelCommands::SaveComment), 1);

        f.clearSent();
        form.SaveLevelstoAnotherPresetButton->click();
        QVERIFY(form.SavetoOtherPresetFrame->isVisible());
        form.OtherPresetsListbox->item(2)->setSelected(true);
        form.OtherPresetsListbox->item(9)->setSelected(true);
        form.Saveotherpresetsbutton->click();
        QCOMPARE(f.sentWithOpcode(VelonPacket::SavePreset),
                 (QStringList{text(LevelCommands::savePresetPacket(2, 3)),
                              text(LevelCommands::savePresetPacket(2, 10))}));
        QCOMPARE(f.waits, (QList<int>{200, 200}));
        QVERIFY(!form.SavetoOtherPresetFrame->isVisible());
        QVERIFY(form.OtherPresetsListbox->selectedItems().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(f.heard(LevelCommands::savePresetPacket(2, 10)), 1, WaitMs);

        // Area 0 and preset 0 are refused by the command itself.
        const LevelCommands levels(f.services.send, f.services.monitor);
        QVERIFY(!levels.SavePreset(0, 3));
        QVERIFY(!levels.SavePreset(3, 0));
        QVERIFY(!levels.SavePreset(256, 1));
        QCOMPARE(f.sentWithOpcode(VelonPacket::SavePreset).size(), 2);
    }

    void channelNamesAreCleanedAndStored()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(2, {1, 2});
        PresetForm form(f.services);
        showRows(form, 2);
        QLineEdit *name = form.row(1)->ChannelDescTextBox;
        name->setText(QStringLiteral("  Down-lights! "));
        emit name->editingFinished();
        QCOMPARE(name->text(), QStringLiteral("Downlights"));
        form.row(2)->ChannelDescTextBox->clear();
        emit form.row(2)->ChannelDescTextBox->editingFinished();
        AreaChannelStore store(ConfigDatabase::db());
        QCOMPARE(store.channels(2), (QList<AreaChannelStore::Channel>{{1, "Downlights"}, {2, " "}}));
    }
};

QTEST_MAIN(TestPresetForm)
#include "tst_presetform.moc"
