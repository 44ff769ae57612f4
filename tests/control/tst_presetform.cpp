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

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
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
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.selectArea(area);
        // The test builds the rows itself: the check of the area's preset would build them again.
        form.CheckPresetTimer.stop();
        // The previous area's rows go 40 ms after the choice.
        QTRY_VERIFY(!form.UnloadControlsTimer.isActive());
        QTest::mouseClick(form.RefreshButton, Qt::LeftButton);
    }
    // Waits until the rows' levels are read and nothing more is on its way: the refresh that
    // follows showing the window has run and every row has its answer.
    static void settle(ControlFixture &f, PresetForm &form)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!form.CallRefreshbuttonTimer.isActive(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.link().serial().outbox().isEmpty(), WaitMs);
        for (int channel : form.rowChannels())
            QTRY_VERIFY_WITH_TIMEOUT(!form.row(channel)->QueryChannelLabel->isVisible(), WaitMs);
    }
    // Where the mouse takes hold of a slider's handle, and a point of its groove at a level.
    static QPoint handleOf(const QSlider *slider)
    {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
    static QPoint grooveAt(const QSlider *slider, int percent)
    {
        return QPoint(QStyle::sliderPositionFromValue(0, 100, percent, slider->width()),
                      slider->height() / 2);
    }
    // The monitor line of a packet the client heard on the bus.
    static const MonitorLine *heardLine(const ControlFixture &f, const QByteArray &packet)
    {
        for (const MonitorLine &line : f.lines)
            if (line.hexstring == text(packet))
                return &line;
        return nullptr;
    }
    // A level report as a channel of the bus answers it.
    static QByteArray levelReport(int area, int channel, int level)
    {
        return VelonPacket::logical(quint8(area), quint8(channel - 1), VelonPacket::ChannelLevelReport,
                                    quint8(level), 0x00);
    }
    // The operator moves the focus on with Tab, as from one box to the next.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != box);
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
        QVERIFY(QTest::qWaitForWindowActive(&form));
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
        QTest::mouseClick(form.RefreshButton, Qt::LeftButton);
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
                                  WaitMs);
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
        form.PresetCombo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.PresetCombo);
        QCOMPARE(form.PresetCombo->currentIndex(), 1);
        QTest::keyClick(form.PresetCombo, Qt::Key_Down);
        QCOMPARE(f.sentWithOpcode(0x02), QStringList{text(VantorelModule::PresetPacket(2, 3))});
        QCOMPARE(QApplication::focusWidget(), form.exitbutton);
    }

    void levelReportsMoveOnlyFreeSliders()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(6, {1, 2});
        PresetForm form(f.services);
        showRows(form, 6);
        settle(f, form);
        QCOMPARE(form.row(2)->LevelScroll->value(), 100);
        QVERIFY(form.row(1)->lightbulb->isVisible());
        f.clearSent();

        // A "Don't Care" report hides the slider and shows neither a level nor a lit bulb; a later
        // level shows them again.
        ChannelRow *row = form.row(1);
        QVERIFY(f.bus().inject(levelReport(6, 1, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(heardLine(f, levelReport(6, 1, 0)), WaitMs);
        QVERIFY(row->isDontCare());
        QVERIFY(row->DontCareLabel->isVisible());
        QVERIFY(row->LevelPercentageTextBox->text().isEmpty());
        QVERIFY(!row->lightbulb->isVisible());
        QVERIFY(f.bus().inject(levelReport(6, 1, 128)));
        QTRY_VERIFY_WITH_TIMEOUT(heardLine(f, levelReport(6, 1, 128)), WaitMs);
        QVERIFY(!row->isDontCare());
        QCOMPARE(row->LevelScroll->value(), 50);
        QCOMPARE(row->LevelPercentageTextBox->text(), QStringLiteral("50"));
        QVERIFY(row->lightbulb->isVisible());

        // Another area's report changes nothing; nothing of the reports went back to the bus.
        QVERIFY(f.bus().inject(levelReport(7, 1, 255)));
        QTRY_COMPARE_WITH_TIMEOUT(f.link().state().ChannelLevel(7, 1), 255, WaitMs);
        QCOMPARE(row->LevelScroll->value(), 50);
        QVERIFY(f.sent().isEmpty());

        // A slider under the mouse is never moved by the bus.
        QSlider *held = form.row(2)->LevelScroll;
        QTest::mousePress(held, Qt::LeftButton, {}, handleOf(held));
        QVERIFY(form.LevelisbeingAdjusted);
        const QByteArray off = VelonPacket::logical(6, 1, VelonPacket::SetChannel, 255, 0);
        QVERIFY(f.bus().inject(off));
        QTRY_VERIFY_WITH_TIMEOUT(heardLine(f, off), WaitMs);
        QCOMPARE(held->value(), 100);
        QTest::mouseRelease(held, Qt::LeftButton, {}, handleOf(held));
        QVERIFY(!form.LevelisbeingAdjusted);
    }

    void heldSliderKeepsOnlyItsNewestLevelWaiting()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(2, {1});
        PresetForm form(f.services);
        showRows(form, 2);
        settle(f, form);

        // The operator drags the slider to and fro for about 1.4 s, far faster than the bus takes
        // packets, and lets go at 40 %.
        QSlider *slider = form.row(1)->LevelScroll;
        QTest::mousePress(slider, Qt::LeftButton, {}, handleOf(slider));
        QElapsedTimer held;
        held.start();
        for (int step = 0; held.elapsed() < 1400; ++step) {
            QTest::mouseMove(slider, grooveAt(slider, step % 2 ? 20 : 80));
            QTest::qWait(10);
        }
        QTest::mouseMove(slider, grooveAt(slider, 40));
        const int last = slider->value();
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grooveAt(slider, 40));
        QVERIFY(f.sentWithOpcode(VelonPacket::SetChannel).size() > 20);

        // Only the packet on its way and the newest level wait; the channel ends at that level.
        QVERIFY2(f.link().serial().outbox().size() <= 2,
                 qPrintable(QString::number(f.link().serial().outbox().size())));
        const QString final = text(VantorelModule::ChannelLevelPacket(2, 1, VelonPacket::percentLevel(last)));
        QCOMPARE(f.sentWithOpcode(VelonPacket::SetChannel).last(), final);
        QTRY_COMPARE_WITH_TIMEOUT(f.bus().command(QStringLiteral("level 2 1")),
                                  QStringLiteral("OK %1").arg(VelonPacket::percentLevel(last)), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.link().serial().outbox().size(), 0, WaitMs);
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

    void anotherAreaChosenWhileLevelsAreAsked()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        addChannels(5, {1, 2, 3, 4, 5, 6});
        addChannels(6, {1});
        // The operator picks the next area while the first level question goes out: sending lets
        // events run, and the old rows go 40 ms after the choice.
        PresetForm *shown = nullptr;
        bool chosen = false;
        ControlServices services = f.services;
        services.send = [&](const QByteArray &packet) {
            f.services.send(packet);
            if (chosen || !shown || quint8(packet.at(3)) != VelonPacket::AskChannelLevel)
                return;
            chosen = true;
            QTest::keyClick(shown->AreaCombo, Qt::Key_Down);
            QVERIFY(QTest::qWaitFor([shown] { return !shown->UnloadControlsTimer.isActive(); }, WaitMs));
        };
        PresetForm form(services);
        showRows(form, 5);
        shown = &form;
        f.clearSent();
        QTest::mouseClick(form.RefreshButton, Qt::LeftButton);

        QVERIFY(chosen);
        QCOMPARE(form.area(), 6);
        QVERIFY(form.rowChannels().isEmpty());
        // The one question that went out before the choice; none for area 5 after it.
        const QStringList asked = f.sentWithOpcode(VelonPacket::AskChannelLevel);
        QCOMPARE(asked.filter(QRegularExpression(QStringLiteral("^1C 05 "))).size(), 1);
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
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Nothing chosen yet: refused with a message, nothing sent.
        QTest::mouseClick(form.SaveButton, Qt::LeftButton);
        QCOMPARE(f.boxes.texts(), QStringList{LevelCommands::SaveRefusal});
        QVERIFY(f.sentWithOpcode(VelonPacket::SavePreset).isEmpty());

        form.selectArea(2);
        QTRY_COMPARE_WITH_TIMEOUT(form.PresetCombo->currentIndex(), 0, WaitMs);
        QTest::mouseClick(form.SaveButton, Qt::LeftButton);
        QCOMPARE(f.sentWithOpcode(VelonPacket::SavePreset), QStringList{"1C 02 00 09 00 00 FF DA"});
        QCOMPARE(f.monitorLines(LevelCommands::SaveComment), 1);

        // The client hears its save on the bus and says what it is.
        QTRY_VERIFY_WITH_TIMEOUT(heardLine(f, LevelCommands::savePresetPacket(2, 1)), WaitMs);
        QCOMPARE(heardLine(f, LevelCommands::savePresetPacket(2, 1))->comments,
                 QStringLiteral("Save the levels of area 2 as preset 1"));

        // The frame of other presets opens beside the lists without moving them or the rows.
        f.clearSent();
        const QPoint areaAt = form.AreaCombo->mapTo(&form, QPoint());
        const QPoint presetAt = form.PresetCombo->mapTo(&form, QPoint());
        const QRect rowsAt = form.Frame1->geometry();
        QTest::mouseClick(form.SaveLevelstoAnotherPresetButton, Qt::LeftButton);
        QVERIFY(form.SavetoOtherPresetFrame->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the layout settles
        QCOMPARE(form.AreaCombo->mapTo(&form, QPoint()), areaAt);
        QCOMPARE(form.PresetCombo->mapTo(&form, QPoint()), presetAt);
        QCOMPARE(form.Frame1->geometry(), rowsAt);
        QVERIFY(form.rect().contains(form.SavetoOtherPresetFrame->geometry()));
        QVERIFY(form.OtherPresetsListbox->viewport()->height() >
                6 * form.OtherPresetsListbox->sizeHintForRow(0));
        for (int i : {2, 9}) {
            QListWidgetItem *item = form.OtherPresetsListbox->item(i);
            form.OtherPresetsListbox->scrollToItem(item);
            QTest::mouseClick(form.OtherPresetsListbox->viewport(), Qt::LeftButton, {},
                              form.OtherPresetsListbox->visualItemRect(item).center());
        }
        QTest::mouseClick(form.Saveotherpresetsbutton, Qt::LeftButton);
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
        typeInto(name, QStringLiteral("  Down-lights! "));
        QCOMPARE(name->text(), QStringLiteral("Downlights"));
        typeInto(form.row(2)->ChannelDescTextBox, QString());
        AreaChannelStore store(ConfigDatabase::db());
        QCOMPARE(store.channels(2), (QList<AreaChannelStore::Channel>{{1, "Downlights"}, {2, " "}}));
    }
};

QTEST_MAIN(TestPresetForm)
#include "tst_presetform.moc"
