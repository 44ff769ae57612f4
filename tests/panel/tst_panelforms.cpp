#include "clock.h"
#include "lightpanel.h"
#include "lightsform.h"
#include "messageform.h"
#include "shutdownpcform.h"
#include "systemcommand.h"
#include "velonpacket.h"
#include "watchdogpeer.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The panel's windows: the buttons light the present preset, the PowerSave box suspends power
// saving with its notice, the shutdown warning counts down to the command (a recorder) or is
// cancelled, and the close box only hides the panel.
class TestPanelForms : public QObject
{
    Q_OBJECT

    static PanelSettings settings()
    {
        PanelSettings s;
        s.AreaToControl = 3;
        s.ButtonPreset = {1, 2, 3, 3};
        s.ButtonLabel[0] = QStringLiteral("Evening light");
        s.PowerSaveSuspend = 30;
        return s; // no RemoteHost: nothing is sent anywhere
    }

    static void saveScreenshot(QWidget &window, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VANTOREL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(window.grab().save(QDir(dir).filePath(name)));
    }

    static QByteArray relay(int area, int preset)
    {
        const QByteArray packet = VelonPacket::logical(quint8(area), 0x32, *VelonPacket::recallOpcode(preset),
                                                       0, quint8(VelonPacket::presetBank(preset)));
        return "RS232:0023:" + VelonPacket::trimmedText(packet).toLatin1() + " D: x O:Serial";
    }

private slots:
    void buttonsShowThePresentPreset()
    {
        LightPanel panel(settings());
        LightsForm form(&panel);
        form.show();
        QCOMPARE(form.OnButton->text(), QStringLiteral("Evening light"));
        QCOMPARE(form.MidButton->text(), QStringLiteral("Mid"));
        QVERIFY(form.PowerSaveCheck->isChecked());
        panel.receive(relay(3, 3));
        QCOMPARE(panel.CurrentAreaPreset, 3);
        // Two buttons with the preset both light.
        QCOMPARE(panel.litButtons(), (std::array<bool, 4>{false, false, true, true}));
        QVERIFY(form.LowButton->styleSheet().contains(QStringLiteral("#FFFF00")));
        QVERIFY(form.OffButton->styleSheet().contains(QStringLiteral("#FFFF00")));
        QVERIFY(form.OnButton->styleSheet().isEmpty());
        saveScreenshot(form, QStringLiteral("lightsform.png"));
        panel.receive(relay(5, 1)); // another area
        QCOMPARE(panel.CurrentAreaPreset, 3);

        // The close box keeps the panel in the tray and keeps its place.
        form.move(150, 120);
        QVERIFY(!form.close());
        QVERIFY(!form.isVisible());
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Beamtile"));
        QCOMPARE(store.value(QStringLiteral("ScreenLocation/Left")).toString(),
                 QString::number(form.x() * 15));
    }

    // Clearing the box suspends power saving with a notice; the clock ticks it again.
    void suspension()
    {
        PanelSettings s = settings();
        s.PowerSaveSuspend = 2;
        LightPanel panel(s);
        LightsForm form(&panel);
        form.show();
        form.PowerSaveCheck->click();
        QVERIFY(!form.PowerSaveCheck->isChecked());
        QVERIFY(!panel.powerSaveChecked());
        QVERIFY(panel.PowerSaveTimoutTimer.isActive());
        auto *notice = form.findChild<MessageForm *>();
        QVERIFY(notice);
        QCOMPARE(notice->TimeoutLabel->text(), QStringLiteral("2 minutes"));
        QCOMPARE(notice->Label1->text(),
                 QStringLiteral("PowerSave has been suspended and will automatically resume in"));
        saveScreenshot(*notice, QStringLiteral("messageform.png"));
        panel.PowerSaveTimoutTimer_Timer();
        QVERIFY(!form.PowerSaveCheck->isChecked());
        panel.PowerSaveTimoutTimer_Timer();
        QVERIFY(form.PowerSaveCheck->isChecked());
        QVERIFY(panel.powerSaveChecked());
        QVERIFY(!panel.PowerSaveTimoutTimer.isActive());
        // A click on the notice closes it.
        QPointer<MessageForm> gone = notice;
        QTest::mouseClick(notice->Label1, Qt::LeftButton);
        QTRY_VERIFY(!gone || !gone->isVisible());
    }

    // The countdown ends in the shutdown command, here a recorder; a count of 0 runs it at the
    // first tick; Cancel runs nothing.
    void shutdownCountdown()
    {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("shutdowns"));
        const QString script = dir.filePath(QStringLiteral("recorder"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$*\" >> '" + record.toUtf8() + "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const SystemCommand recorder(script + QStringLiteral(" poweroff"), QStringLiteral("true"));
        const auto shutdown = [recorder](QString *error) { return recorder.run(error); };

        ShutdownPCForm form(shutdown);
        form.countdown().ShutdownTimer.setInterval(20);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Shutting Down this PC !"));
        QCOMPARE(form.Label2->text(),
                 QStringLiteral("Beamtile has been configured to shut this computer down in "));
        form.CommenceShutDown(600);
        form.countdown().ShutdownTimer.stop();
        form.countdown().ShutdownTimer_Timer();
        QCOMPARE(form.RemainingSecondsLabel->text(), QStringLiteral("599 seconds"));
        saveScreenshot(form, QStringLiteral("shutdownpcform.png"));

        form.CommenceShutDown(3);
        QTRY_COMPARE(WatchDogPeer::recorded(record), QStringList({"poweroff"}));
        QVERIFY(!form.countdown().running());
        QCOMPARE(form.RemainingSecondsLabel->text(), QStringLiteral("1 seconds"));

        ShutdownPCForm zero(shutdown);
        zero.countdown().ShutdownTimer.setInterval(20);
        zero.CommenceShutDown(0);
        QTRY_COMPARE(WatchDogPeer::recorded(record).size(), 2);

        ShutdownPCForm cancelled(shutdown);
        cancelled.countdown().ShutdownTimer.setInterval(50);
        cancelled.show();
        cancelled.CommenceShutDown(2);
        QTest::mouseClick(cancelled.CancelButton, Qt::LeftButton);
        QVERIFY(!cancelled.countdown().running());
        QTest::qWait(200);
        QCOMPARE(WatchDogPeer::recorded(record).size(), 2);
    }

    // The daily shutdown check: a warning at the set time; none without a time.
    void shutdownCheck()
    {
        PanelSettings s = settings();
        s.ShutdownTimeBlank = false;
        s.ShutdownAtThisTime = QTime(18, 30);
        s.ShutdownWarninginSeconds = 600;
        Clock::setFake(QDateTime(QDate(2026, 12, 13), QTime(18, 29, 59)));
        LightPanel panel(s);
        QSignalSpy warnings(&panel, &LightPanel::shutdownWarningRequested);
        panel.start();
        Clock::advance(1000);
        panel.ShutdownTimer_Timer();
        panel.ShutdownTimer_Timer();
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toInt(), 600);

        LightPanel none(settings());
        none.start();
        none.ShutdownTimer_Timer();
        QVERIFY(!none.ShutdownTimer.isActive());
        Clock::clearFake();
    }
};

QTEST_MAIN(TestPanelForms)
#include "tst_panelforms.moc"
