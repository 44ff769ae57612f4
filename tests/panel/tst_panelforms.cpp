#include "clock.h"
#include "lightpanel.h"
#include "lightsform.h"
#include "messageform.h"
#include "panelpacket.h"
#include "shutdownpcform.h"
#include "systemcommand.h"
#include "testaddress.h"
#include "velonpacket.h"
#include "watchdogpeer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWindow>

// The panel's windows: each button sends its preset, the buttons light the present preset, the
// PowerSave box suspends power saving with its notice, the shutdown warning counts down to the
// command (a recorder) or is cancelled, and the close box only hides (or minimises) the panel.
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

    // Whether the button shows yellow as the user sees it (a style sheet and a palette can
    // disagree; the drawn button is what counts).
    static bool looksYellow(QPushButton *button)
    {
        const QImage image = button->grab().toImage();
        qsizetype yellow = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 90)
                    ++yellow;
            }
        }
        return yellow > qsizetype(image.width()) * image.height() / 3;
    }

    static QList<bool> yellowButtons(const LightsForm &form)
    {
        return {looksYellow(form.OnButton), looksYellow(form.MidButton), looksYellow(form.LowButton),
                looksYellow(form.OffButton)};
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
        QCOMPARE(yellowButtons(form), QList<bool>({false, false, false, false}));
        panel.receive(relay(3, 3));
        QCOMPARE(panel.CurrentAreaPreset, 3);
        // Two buttons with the preset both light.
        QCOMPARE(panel.litButtons(), (std::array<bool, 4>{false, false, true, true}));
        QCOMPARE(yellowButtons(form), QList<bool>({false, false, true, true}));
        saveScreenshot(form, QStringLiteral("lightsform.png"));
        panel.receive(relay(5, 1)); // another area
        QCOMPARE(panel.CurrentAreaPreset, 3);
        // Only the present preset's button stays yellow, and no button for a preset none has.
        panel.receive(relay(3, 1));
        QCOMPARE(yellowButtons(form), QList<bool>({true, false, false, false}));
        panel.receive(relay(3, 2));
        QCOMPARE(yellowButtons(form), QList<bool>({false, true, false, false}));
        panel.receive(relay(3, 5));
        QCOMPARE(yellowButtons(form), QList<bool>({false, false, false, false}));

        // The close box keeps the panel running and keeps its place: hidden in the tray, or
        // minimised where there is no tray to show it again from (as here, offscreen).
        form.move(150, 120);
        QVERIFY(!form.windowHandle()->close());
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(!form.isVisible());
        } else {
            QVERIFY(form.isVisible());
            QTRY_VERIFY(form.isMinimized());
        }
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Beamtile"));
        QCOMPARE(store.value(QStringLiteral("ScreenLocation/Left")).toString(),
                 QString::number(form.geometry().x() * 15));
    }

    // The panel keeps its place in a file the user also writes by hand: only the place's lines
    // change.
    void closeKeepsTheHandWrittenLines()
    {
        const QString path = QSettings(QStringLiteral("Vantorel"), QStringLiteral("Beamtile")).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray written = "; the panel by the door\n"
                                   "[Comms]\n"
                                   "LocalIP=127.0.0.1\n"
                                   "[Shutdown]\n"
                                   "Command=/usr/local/bin/end-of-day --notify=ops,facilities;quiet\n"
                                   "[ScreenLocation]\n"
                                   "Left=0   ; pixels times 15\n"
                                   "Top=\"0\"\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(written), written.size());
        }
        const auto cleanUp = qScopeGuard([path] { QFile::remove(path); });
        LightPanel panel(settings());
        LightsForm form(&panel);
        form.show();
        form.move(150, 120);
        QVERIFY(!form.windowHandle()->close());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(written)
                                     .replace("Left=0 ", "Left=" + QByteArray::number(form.geometry().x() * 15) + ' ')
                                     .replace("Top=\"0\"", "Top=" + QByteArray::number(form.geometry().y() * 15)));
    }

    // A real click on each button sends its preset for the area to the server.
    void eachButtonRecallsItsPreset_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("preset");
        QTest::newRow("On") << "OnButton" << 7;
        QTest::newRow("Mid") << "MidButton" << 12;
        QTest::newRow("Low") << "LowButton" << 33;
        QTest::newRow("Off") << "OffButton" << 96;
    }

    void eachButtonRecallsItsPreset()
    {
        QFETCH(QString, button);
        QFETCH(int, preset);
        const QString serverIp = TestAddress::loopback(2, 1);
        QUdpSocket server;
        if (!server.bind(QHostAddress(serverIp), LightPanel::ServerPort))
            QSKIP("binding UDP ports below 1024 needs root or CAP_NET_BIND_SERVICE");
        PanelSettings s = settings();
        s.RemoteHost = serverIp;
        s.ButtonPreset = {7, 12, 33, 96};
        s.ButtonPresetFadeTime = 2;
        LightPanel panel(s);
        QString error;
        QVERIFY2(panel.bind(QHostAddress(TestAddress::loopback(2, 2)), &error), qPrintable(error));
        LightsForm form(&panel);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *target = form.findChild<QPushButton *>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(server.hasPendingDatagrams());
        const QByteArray sent = server.receiveDatagram().data();
        QVERIFY2(sent.startsWith("RS232:" + PanelPacket::presetRecall(3, preset, QStringLiteral("2")) +
                                 "ENDRS232"),
                 sent.toHex(' ').constData());
        QVERIFY(!server.hasPendingDatagrams());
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
        // A stopped countdown ticks no more, so nothing can run the command after this.
        QVERIFY(!cancelled.countdown().ShutdownTimer.isActive());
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
