#include "bussimprocess.h"
#include "configdatabase.h"
#include "configsite.h"
#include "fakemodem.h"
#include "gprsform.h"
#include "messagebox.h"
#include "messageboxrecorder.h"
#include "smsgateway.h"
#include "sqlitedatabase.h"
#include "vantorel.h"

#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

// SMS control in the running client: "Enable SMS" on, the fake modem on the fourth serial port
// behind two silent ones, the client's bus on the simulated building.
class TestSmsGateway : public QObject
{
    Q_OBJECT

private slots:
    void commandsFromTheAllowedNumberOnly();
    void closingTheWindowAsksFirst();

private:
    bool startClient(Vantorel &window);
};

bool TestSmsGateway::startClient(Vantorel &window)
{
    return window.Form_Load() == Vantorel::LoadResult::Loaded;
}

void TestSmsGateway::commandsFromTheAllowedNumberOnly()
{
    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    BusSimProcess bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
    FakeModem modem;
    PtyPair silent2;
    PtyPair silent3;
    {
        SqliteDatabase db(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
        QSqlQuery q(db.db());
        QVERIFY(q.exec("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Reception')"));
        QVERIFY(
            q.exec("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (3, 1, 'On'), (3, 2, 'Dim')"));
    }
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.setValue("Client/SerialPortNames",
                   QStringList{bus.devicePath(), silent2.slavePath(), silent3.slavePath(), modem.portPath()});
    store.setValue("Client/EnableSMS", "1");
    store.setValue("Client/SMSAllowedNumbers", "+44 7700 900123");
    store.sync();
    MessageBoxRecorder boxes;

    Vantorel window;
    QVERIFY(startClient(window));
    GPRSForm *form = window.smsGateway()->window();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("SMS Communications"));
    // Bounds for a busy machine: each step is a few modem round trips and pauses of a second or two.
    constexpr int Bound = 60000;
    const auto dialogue = [form] {
        QStringList lines;
        for (int i = 0; i < form->CommsListbox->count(); ++i)
            lines << form->CommsListbox->item(i)->text();
        return lines.join(QLatin1Char('\n'));
    };
    QTRY_VERIFY_WITH_TIMEOUT(modem.notifying(), Bound);
    QCOMPARE(form->CommsDialogLabel->text(), QStringLiteral("Comms Diag on Port ") + modem.portPath());
    QVERIFY(silent2.masterData().isEmpty()); // ports 1 and 2 are not looked at
    QCOMPARE(silent3.masterData(), QByteArray("AT\r"));

    // A stranger's command does nothing, is not answered, and leaves the SIM; so do texts that
    // read like the modem's own output.
    for (const QString &text : {QStringLiteral("Reception, On"), QStringLiteral("ERROR"),
                                QStringLiteral("OK"), QStringLiteral("+CMTI: \"SM\",7")}) {
        modem.deliver("+15550100", text);
        QTRY_VERIFY_WITH_TIMEOUT(modem.sim().isEmpty(), Bound);
        // Read whole and shown before it was deleted, whatever it says.
        QVERIFY2(form->MessageLabel->text() == text,
                 qPrintable(form->MessageLabel->text() + "\n" + dialogue()));
    }
    QCOMPARE(form->PhoneNumberLabel->text(), QStringLiteral("+15550100"));
    QVERIFY(!modem.commands().contains(QStringLiteral("AT+CMGR=7")));
    QVERIFY(modem.sent().isEmpty());
    QCOMPARE(bus.command("preset 3"), QStringLiteral("OK 1"));

    // The allowed number recalls a preset, and asks for the area's state.
    modem.deliver("+447700900123", "Reception, Dim");
    QVERIFY2(
        QTest::qWaitFor([&bus] { return bus.command("preset 3", 1000) == QLatin1String("OK 2"); }, Bound),
        qPrintable(dialogue()));
    modem.deliver("+447700900123", "Reception,?");
    QTRY_COMPARE_WITH_TIMEOUT(modem.sent().size(), 1, Bound);
    QCOMPARE(modem.sent().first().number, QStringLiteral("+447700900123"));
    QCOMPARE(modem.sent().first().text, QStringLiteral("Reception is currently set to Dim"));
    QTRY_VERIFY_WITH_TIMEOUT(modem.sim().isEmpty(), Bound);
    QVERIFY(form->CommsListbox->count() > 10);
    QVERIFY(boxes.texts().isEmpty());
}

void TestSmsGateway::closingTheWindowAsksFirst()
{
    ConfigSite site;
    QVERIFY2(site.isReady(), qPrintable(site.error()));
    FakeModem modem;
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.setValue("Client/SerialPortNames",
                   QStringList{site.bus().slavePath(), QString(), modem.portPath()});
    store.setValue("Client/EnableSMS", "1");
    store.sync();
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList asked;
    MessageBox::setAnswerer([&](const MessageBox::Shown &shown) {
        asked << shown.text;
        return shown.icon == QMessageBox::Question ? answer : QMessageBox::Ok;
    });

    Vantorel window;
    QVERIFY(startClient(window));
    GPRSForm *form = window.smsGateway()->window();
    QTRY_VERIFY_WITH_TIMEOUT(window.smsGateway()->link().isConnected(), 10000);
    // The operator's close: No keeps SMS control running; Yes stops it.
    QVERIFY(!form->Form_QueryUnload());
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().startsWith("Closing this window will stop SMS Communications!"));
    QVERIFY(window.smsGateway()->link().isConnected());
    answer = QMessageBox::Yes;
    QVERIFY(form->Form_QueryUnload());
    QVERIFY(asked.last().startsWith("SMS Communications Stopped!"));
    QVERIFY(!window.smsGateway()->link().isConnected());
    MessageBox::setAnswerer({});
}

QTEST_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
