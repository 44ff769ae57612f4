#include "configdatabase.h"
#include "configsite.h"
#include "macrofixture.h"
#include "macroruntime.h"
#include "mainbuttonpanel.h"
#include "messageboxrecorder.h"
#include "monitorlistviewform.h"
#include "threadsform.h"
#include "vantorel.h"
#include "vantorelmodule.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

// The macro runtime inside the client's main window, on a site whose serial port is a
// pseudo-terminal: the "startup" macro's packet reaches the bus, a preset heard on the bus fires
// its trigger, the main buttons, the "Macros Running" menu item, and the shutdown that cancels
// and waits for the running macros.
class TestVantorelMacros : public QObject
{
    Q_OBJECT

private slots:
    void macrosRunInTheClient();

private:
    static QStringList monitorLines(const Vantorel &window)
    {
        QStringList lines;
        const MonitorModel *model = window.monitor()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            lines << model->text(r, MonitorModel::TypeColumn) + QLatin1Char('|') +
                         model->text(r, MonitorModel::MacroColumn) + QLatin1Char('|') +
                         model->text(r, MonitorModel::CommandColumn);
        return lines;
    }
};

void TestVantorelMacros::macrosRunInTheClient()
{
    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    const QByteArray startupPacket = MacroFixture::packet(1, 1);
    const QByteArray doorPacket = MacroFixture::packet(7, 2);
    {
        MacroFixture db(ConfigDatabase::path(), MacroFixture::Open::Existing);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.addMacro(QStringLiteral("startup"), {MacroFixture::packetLine(startupPacket)}));
        const qint64 door = db.addMacro(QStringLiteral("Door"), {MacroFixture::packetLine(doorPacket)});
        MacroFixture::Line wait;
        wait.delaySeconds = 60;
        const qint64 hall = db.addMacro(QStringLiteral("Hall"), {wait, MacroFixture::Line{}});
        QVERIFY(door && hall);
        QSqlQuery insert(db.db());
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO Buttons (ButtonIndex, Invisible, Buttonlabel, Macro_ID) VALUES (?, 0, ?, ?)")));
        insert.addBindValue(QVariantList{1, 2});
        insert.addBindValue(QVariantList{"Hall lights", "Spare"});
        insert.addBindValue(QVariantList{hall, QVariant()});
        QVERIFY(insert.execBatch());
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO Events (EventName, Area, Preset, Macro_ID) VALUES ('Door opened', 5, 3, ?)")));
        insert.addBindValue(door);
        QVERIFY(insert.exec());
    }
    MessageBoxRecorder boxes;
    Vantorel window;
    QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);

    // "startup" was queued during the start-up; its packet went out on the port.
    QTRY_VERIFY_WITH_TIMEOUT(monitorLines(window).contains(QStringLiteral("System|startup|Macro Ended !")),
                             10000);
    QVERIFY(monitorLines(window).contains(QStringLiteral("System|startup|Macro Started !")));
    QTRY_VERIFY_WITH_TIMEOUT(site.bus().masterData().contains(startupPacket), 10000);

    // A wall panel recalls preset 3 in area 5: the trigger runs its macro, which sends its packet.
    QVERIFY(site.bus().writeMaster(VantorelModule::PresetPacket(5, 3)));
    QTRY_VERIFY_WITH_TIMEOUT(monitorLines(window).contains(QStringLiteral("System|Door|Macro Ended !")),
                             10000);
    QVERIFY(monitorLines(window).contains(
        QStringLiteral("Event||A Custom Event is called based on Area/Preset")));
    QTRY_VERIFY_WITH_TIMEOUT(site.bus().masterData().contains(doorPacket), 10000);

    MainButtonPanel *panel = window.buttonPanel();
    QCOMPARE(panel->Command1(1)->text(), QStringLiteral("Hall lights"));
    QVERIFY(!panel->Command1(1)->isHidden());
    QTest::mouseClick(panel->Command1(2), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"you have not assigned a starting macro to this button"});
    QCOMPARE(boxes.shown().first().icon, QMessageBox::Warning);

    QTest::mouseClick(panel->Command1(1), Qt::LeftButton);
    MacroRuntime *macros = window.macroRuntime();
    QTRY_COMPARE(macros->macroSlots().name(1), QStringLiteral("Hall"));

    auto *menuItem = window.findChild<QAction *>(QStringLiteral("MacrosRunning"));
    QVERIFY(menuItem);
    QCOMPARE(menuItem->text(), QStringLiteral("Macros Running"));
    menuItem->trigger();
    QVERIFY(window.threadsForm() && window.threadsForm()->isVisible());
    QCOMPARE(window.threadsForm()->ThreadLabel(1)->text(), QStringLiteral("Hall"));

    // The shutdown asks the running macro to stop and waits for its end, not the full 5 s.
    QElapsedTimer clock;
    clock.start();
    window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
    QVERIFY(window.hasEnded());
    QVERIFY(clock.elapsed() < 4500);
    QVERIFY(macros->allSlotsFree());
    QVERIFY(monitorLines(window).contains(QStringLiteral("System|Hall|Macro Ended !")));
    ConfigDatabase::close();
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
}

QTEST_MAIN(TestVantorelMacros)
#include "tst_vantorelmacros.moc"
