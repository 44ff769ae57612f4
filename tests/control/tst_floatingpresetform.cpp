/*
 * Tests the floating preset window and the light-level editor as ControlWindows opens them on
 * ControlFixture's simulated bus. addIndicators seeds area 2 with two plan indicators, one with
 * three channels inserted out of order and one with none, plus one channel name and the area name.
 * setLevel builds the expected set-level text for area 2. The fixture records the packets sent,
 * message boxes, monitor lines and waits, and the slots check each of these. The last slots check
 * that destroying the ControlWindows destroys the windows it made, and that only one light-level
 * editor exists at a time.
 */
#include "busstate.h"
#include "configdatabase.h"
#include "controlfixture.h"
#include "controlwindows.h"
#include "floatingpresetcomboform.h"
#include "levelcommands.h"
#include "presetform.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

// The floating preset window of a plan indicator, opened as the plan view opens it: the
// indicator's channels (sliders or On/Off), the area's preset, blinking a channel, reading the
// levels back without sending them, and storing a preset; and the light levels of an area.
class TestFloatingPresetForm : public QObject
{
    Q_OBJECT

    // Indicator 7 of area 2 with channels 1 and 3 dimmed and 2 switched; indicator 8 without any.
    static bool addIndicators()
    {
        // The channels go in as 3, 1, 2, yet row(1) is channel 1, so rows follow the channel
        // number. Channel 2 has Switching 1 and so gets an On button instead of a slider.
        return ControlFixture::exec(QStringLiteral(
                   "INSERT INTO PlanIndicators (PlanIndicator_ID, Area) VALUES (7, 2), (8, 2)")) &&
               ControlFixture::exec(
                   QStringLiteral("INSERT INTO PlanIndicatorChannels (PlanIndicator_ID, Channel, Switching) "
                                  "VALUES (7, 3, 0), (7, 1, 0), (7, 2, 1)")) &&
               ControlFixture::exec(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) "
                                                   "VALUES (2, 1, 'Downlights')")) &&
               ControlFixture::exec(
                   QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (2, 'Hall')"));
    }
    // The expected texts come from the same ChannelLevelPacket encoding the form uses.
    static QString setLevel(int channel, int level)
    {
        return VelonPacket::trimmedText(VantorelModule::ChannelLevelPacket(2, channel, level));
    }

private slots:
    void indicatorChannelsAndPreset()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QVERIFY(addIndicators());
        QWidget owner;
        f.services.owner = &owner;
        owner.show();
        ControlWindows windows(f.services, nullptr);

        // Area 0 is refused with NoAreaMessage, and no window is returned.
        QVERIFY(!windows.showFloatingPresets(0, 7, QPoint(10, 10)));
        QCOMPARE(f.boxes.texts(), QStringList{ControlWindows::NoAreaMessage});
        // Asked from a window (the plan view), the refusal opens over that window.
        QWidget planView;
        planView.show();
        QVERIFY(!windows.showFloatingPresets(0, 7, QPoint(10, 10), &planView));
        // When the plan view is passed as the caller, the refusal box is parented to it.
        QCOMPARE(f.boxes.shown().last().parent, &planView);

        QPointer<FloatingPresetComboForm> form = windows.showFloatingPresets(2, 7, QPoint(40, 50));
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Area 2:  Hall"));
        QCOMPARE(form->pos(), QPoint(40, 50));
        QCOMPARE(form->PresetCombo->currentText(), QStringLiteral("checking..."));
        QCOMPARE(form->ChannelCount(), 3);
        QCOMPARE(form->row(1).channel, 1);
        QCOMPARE(form->row(1).ChannelNameTextBox->text(), QStringLiteral("1: Downlights"));
        QVERIFY(!form->row(2).LevelScroll->isVisibleTo(form->Picture1) &&
                form->row(2).OnButton->isVisibleTo(form->Picture1));
        // Collapsed, the height is 1040 / 15 = 69.
        QCOMPARE(form->height(), 1040 / 15);
        QVERIFY(!form->row(1).ChannelNameTextBox->isVisible()); // no part of a row below the buttons
        form->ChannelsButton_Click();
        // Shown, it is (3 * 300 + 1735) / 15 = 2635 / 15, which is 175 in integer division.
        QCOMPARE(form->height(), (3 * 300 + 1735) / 15);
        QCOMPARE(form->ChannelsButton->text(), QStringLiteral("Hide Channels"));
        form->ChannelsButton_Click();
        QCOMPARE(form->height(), 1040 / 15);

        // The area answers its preset: the list shows it; Go recalls the chosen one.
        QTRY_COMPARE_WITH_TIMEOUT(form->PresetCombo->currentIndex(), 0, 3000);
        f.clearSent();
        form->PresetCombo->setCurrentIndex(3);
        form->GoButton->click();
        // Index 3 recalls preset 4; an index is the preset minus one.
        QCOMPARE(f.sent(), QStringList{VelonPacket::trimmedText(VantorelModule::PresetPacket(2, 4))});

        // On of a switched channel sends full; the operator's slider sends its level.
        f.clearSent();
        form->row(2).OnButton->click();
        QCOMPARE(form->row(2).PercentageLabel->text(), QStringLiteral("100%"));
        QTest::keyClick(form->row(3).LevelScroll, Qt::Key_End);
        // The On button and the End key each send one set-level packet, in click order, for
        // channels 2 and 3.
        QCOMPARE(f.sent(), (QStringList{setLevel(2, 0), setLevel(3, 0)}));

        // Refresh reads the levels back and sends nothing.
        QTRY_COMPARE_WITH_TIMEOUT(f.bus().command(QStringLiteral("preset 2")), QStringLiteral("OK 4"), 5000);
        QVERIFY(f.waitForQuietLine());
        f.clearSent();
        form->RefreshButton_Click();
        // Refresh asks once for each of the three channels, sends no set-level packet, and records
        // a single wait of 1300 ms.
        QCOMPARE(f.sentWithOpcode(VelonPacket::AskChannelLevel).size(), 3);
        QVERIFY(f.sentWithOpcode(VelonPacket::SetChannel).isEmpty());
        QCOMPARE(f.waits, QList<int>{1300});
    }

    // With the channels shown, each name field must fit its whole text plus one average character.
    // The "100%" label must fit its size hint, overlap neither the slider nor the flash option,
    // and the flash option must end inside the window.
    void rowsShowTheirWholeText()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QVERIFY(addIndicators());
        QVERIFY(ControlFixture::exec(QStringLiteral("UPDATE AreaChannels SET Channelname = "
                                                    "'Downlights over the main stage' WHERE Channel = 1")));
        ControlWindows windows(f.services, nullptr);
        QPointer<FloatingPresetComboForm> form = windows.showFloatingPresets(2, 7, QPoint(0, 0));
        QTest::mouseClick(form->ChannelsButton, Qt::LeftButton);
        QVERIFY(form->ChannelsShown());
        for (int r = 1; r <= form->ChannelCount(); ++r) {
            const FloatingPresetComboForm::Row &row = form->row(r);
            QLineEdit *name = row.ChannelNameTextBox;
            QVERIFY(name->isVisible());
            QStyleOptionFrame option;
            option.initFrom(name);
            const QRect room = name->style()->subElementRect(QStyle::SE_LineEditContents, &option, name);
            const QFontMetrics metrics = name->fontMetrics();
            QVERIFY2(room.width() >= metrics.horizontalAdvance(name->text()) + metrics.averageCharWidth(),
                     qPrintable(name->text()));
            row.PercentageLabel->setText(QStringLiteral("100%"));
            QVERIFY(row.PercentageLabel->width() >= row.PercentageLabel->sizeHint().width());
            QVERIFY(!row.PercentageLabel->geometry().intersects(row.LevelScroll->geometry()));
            QVERIFY(!row.PercentageLabel->geometry().intersects(row.FlashOption->geometry()));
            QVERIFY(
                form->rect().contains(row.FlashOption->mapTo(form, row.FlashOption->rect().bottomRight())));
        }
    }

    void refreshShowsTheAnswersAndBlinkingRestores()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QVERIFY(addIndicators());
        // A real wait here, so that the bus answers during it.
        f.services.wait = [](int ms) { QTest::qWait(ms); };
        QWidget owner;
        f.services.owner = &owner;
        owner.show();
        ControlWindows windows(f.services, nullptr);
        QPointer<FloatingPresetComboForm> form = windows.showFloatingPresets(2, 7, QPoint(40, 50));
        // After the injected recall, a channel level of 128 shows as 50 on the slider and as
        // "50%".
        QVERIFY(f.bus().inject(VantorelModule::PresetPacket(2, 2))); // every channel at 128
        QTRY_COMPARE_WITH_TIMEOUT(f.bus().command(QStringLiteral("level 2 3")), QStringLiteral("OK 128"),
                                  5000);
        QVERIFY(f.waitForQuietLine());
        f.clearSent();
        form->RefreshButton_Click();
        QCOMPARE(form->row(1).LevelScroll->value(), 50);
        QCOMPARE(form->row(3).PercentageLabel->text(), QStringLiteral("50%"));
        QVERIFY(f.sentWithOpcode(VelonPacket::SetChannel).isEmpty());
        QCOMPARE(form->RefreshButton->text(), QStringLiteral("Refresh"));

        // Blinking row 1 alternates full and off; starting row 3 puts row 1 back first.
        f.clearSent();
        form->FlashOption_Click(1);
        form->Flashchanneltimer_Timer();
        form->Flashchanneltimer_Timer();
        form->FlashOption_Click(3);
        // Three packets in all; the last one puts row 1 back at 128 before row 3 starts blinking,
        // and row 1's slider still reads 50.
        QCOMPARE(f.sent(), (QStringList{setLevel(1, 0), setLevel(1, 255), setLevel(1, 128)}));
        QCOMPARE(form->row(1).LevelScroll->value(), 50);
        QCOMPARE(form->FlashRow(), 3);

        // A click elsewhere puts the blinking channel back and closes the window.
        f.clearSent();
        form->activateWindow();
        QTRY_VERIFY(form->isActiveWindow());
        // Activating the owner deactivates the floating window, which closes and is deleted; the
        // only packet sent is row 3's restore to 128.
        owner.activateWindow();
        QTRY_VERIFY(!form);
        QCOMPARE(f.sent(), QStringList{setLevel(3, 128)});
    }

    void savesOnlyAChosenPreset()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QVERIFY(addIndicators());
        ControlWindows windows(f.services, nullptr);
        QPointer<FloatingPresetComboForm> form = windows.showFloatingPresets(2, 8, QPoint(0, 0));
        QCOMPARE(form->ChannelCount(), 0);
        // Indicator 8 has no channels, so the Channels button is disabled.
        QVERIFY(!form->ChannelsButton->isEnabled());
        form->SavetoPresetButton_Click();
        // With no preset chosen, Save is refused with SaveRefusal and no save packet is sent.
        QCOMPARE(f.boxes.texts(), QStringList{LevelCommands::SaveRefusal});
        QVERIFY(f.sentWithOpcode(VelonPacket::SavePreset).isEmpty());
        // Index 4 saves preset 5, and the log line records area "2" and preset "5".
        form->PresetCombo->setCurrentIndex(4);
        form->SavetoPresetButton_Click();
        QCOMPARE(f.sentWithOpcode(VelonPacket::SavePreset),
                 QStringList{VelonPacket::trimmedText(LevelCommands::savePresetPacket(2, 5))});
        QCOMPARE(f.lines.last().area, QStringLiteral("2"));
        QCOMPARE(f.lines.last().preset, QStringLiteral("5"));

        // No answer within eleven ticks: "no response".
        QVERIFY(!windows.showFloatingPresets(9, 8, QPoint(0, 0))->PresetCombo->currentText().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(windows.floatingPresetForm()->PresetCombo->currentText(),
                                  QStringLiteral("no response"), 5000);
    }

    // The windows go with the ControlWindows that made them, owned by a window or not: a floating
    // window still checking its area's preset must not read the bus state after its services.
    void windowsGoWithTheirOpener_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::newRow("owned by the main window") << true;
        QTest::newRow("without an owner") << false;
    }
    // The same check runs with and without an owner widget: resetting the ControlWindows must
    // delete both windows, which the QPointers show by going null.
    void windowsGoWithTheirOpener()
    {
        QFETCH(bool, owned);
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        QVERIFY(addIndicators());
        QWidget owner;
        f.services.owner = owned ? &owner : nullptr;
        auto windows = std::make_unique<ControlWindows>(f.services, nullptr);
        QPointer<FloatingPresetComboForm> floating = windows->showFloatingPresets(9, 8, QPoint(0, 0));
        // The floating window is still checking when its opener is destroyed.
        QVERIFY(floating->CheckPresetTimer.isActive()); // area 9 never answers
        QPointer<PresetForm> levels = windows->showLightLevels(4);
        windows.reset();
        QVERIFY(!floating);
        QVERIFY(!levels);
    }

    void lightLevelsOfAnArea()
    {
        ControlFixture f;
        QVERIFY2(f.isReady(), qPrintable(f.error()));
        ControlWindows windows(f.services, nullptr);
        PresetForm *form = windows.showLightLevels(4);
        QCOMPARE(form->area(), 4);
        // Area 4 is at index 3 of the area list, one below its number.
        QCOMPARE(form->AreaCombo->currentIndex(), 3);
        // Called without an area, it returns the editor that is already open instead of making
        // another.
        QCOMPARE(windows.showLightLevels(), form); // one editor at a time
        form->close();
        // The editor is removed after closing, so presetForm() is polled until it returns null.
        QTRY_VERIFY(!windows.presetForm());
    }
};

QTEST_MAIN(TestFloatingPresetForm)
#include "tst_floatingpresetform.moc"
