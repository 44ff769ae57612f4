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
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/resource.h>

namespace {

const QString Allowed = QStringLiteral("+447700900123");
// Bounds for a busy machine: each step is a few modem round trips and pauses of a second or two.
constexpr int Bound = 60000;

// The client on the simulated building, SMS control on, with the modem's port as serial port 4
// behind two silent ones (port 1 is the bus), and area 3 "Foyer" with presets On, Bright, Dim and
// Off. Its monitor lines are kept.
class SmsClient
{
public:
    explicit SmsClient(const QString &modemPort)
    {
        if (!m_site.isReady() || !m_bus.isRunning())
            return;
        {
            SqliteDatabase db(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
            QSqlQuery q(db.db());
            if (!q.exec("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Foyer')") ||
                !q.exec("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES "
                        "(3, 1, 'On'), (3, 2, 'Bright'), (3, 3, 'Dim'), (3, 4, 'Off')"))
                return;
        }
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.setValue("Client/SerialPortNames", QStringList{m_bus.devicePath(), m_silent2.slavePath(),
                                                             m_silent3.slavePath(), modemPort});
        store.setValue("Client/EnableSMS", "1");
        store.setValue("Client/SMSAllowedNumbers", Allowed);
        store.sync();
        if (m_window.Form_Load() != Vantorel::LoadResult::Loaded)
            return;
        QObject::connect(m_window.smsGateway(), &SmsGateway::monitorLine, &m_window,
                         [this](const QString &origin, const QString &comment) {
                             monitor << origin + QLatin1Char(' ') + comment;
                         });
        // Replies paced at a twentieth, and a modem that went away looked for again soon.
        SmsModemLink::Timings timings;
        timings.pacingScale = 0.05;
        timings.probeAnswerMs = 500;
        timings.reprobeMs = 300;
        link().setTimings(timings);
        m_ready = true;
    }
    bool isReady() const { return m_ready; }
    Vantorel &window() { return m_window; }
    SmsModemLink &link() { return m_window.smsGateway()->link(); }
    BusSimProcess &bus() { return m_bus; }
    PtyPair &silent3() { return m_silent3; }
    // The presets recalled in area 3, in the order the bus heard them.
    QList<int> foyerRecalls() const
    {
        QStringList heard;
        for (int preset = 1; preset <= 4; ++preset)
            heard << QStringLiteral("in     ") +
                         VelonPacket::trimmedText(VantorelModule::PresetPacket(3, preset));
        QList<int> recalls;
        for (const QString &line : m_bus.logText().split(QLatin1Char('\n'))) {
            for (int preset = 1; preset <= 4; ++preset) {
                // A packet written again for want of its echo is one recall.
                if (line.contains(heard.at(preset - 1)) && recalls.value(recalls.size() - 1) != preset)
                    recalls << preset;
            }
        }
        return recalls;
    }

    QStringList monitor;

private:
    ConfigSite m_site;
    BusSimProcess m_bus;
    PtyPair m_silent2;
    PtyPair m_silent3;
    MessageBoxRecorder m_boxes;
    bool m_ready = false;
    // Last: it closes before the site and the bus go.
    Vantorel m_window;
};

// Processor time this process has used, in milliseconds.
qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

// SMS control in the running client: "Enable SMS" on, the fake modem on the fourth serial port
// behind two silent ones, the client's bus on the simulated building.
class TestSmsGateway : public QObject
{
    Q_OBJECT

private slots:
    void commandsFromTheAllowedNumberOnly();
    void closingTheWindowAsksFirst();
    void commandsAreObeyedInTheOrderTheyCame();
    void modemThatGoesAwayIsFoundAgainByItsName();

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

// Three commands that come while a reply is on the line wait for it, and are then obeyed in the
// order they came: the last one sets the area.
void TestSmsGateway::commandsAreObeyedInTheOrderTheyCame()
{
    FakeModem modem;
    SmsClient client(modem.portPath());
    QVERIFY(client.isReady());
    QTRY_VERIFY_WITH_TIMEOUT(modem.notifying() && client.link().isIdle(), Bound);

    const QStringList commands{"Foyer, Bright", "Foyer, Dim", "Foyer, Off"};
    connect(&client.link(), &SmsModemLink::dialogue, this, [&](const QString &line) {
        if (line.startsWith(QLatin1String("->AT+CMGS")) && modem.sent().isEmpty())
            for (const QString &text : commands)
                modem.deliver(Allowed, text);
    });
    modem.deliver(Allowed, "areas?");
    QTRY_VERIFY_WITH_TIMEOUT(modem.sent().size() == 1 && modem.sim().isEmpty() && client.link().isIdle(),
                             Bound);
    QCOMPARE(modem.sent().first().text, QStringLiteral("Your Choices Are:\rFoyer"));
    // All three came while the reply was on the line, each on its own SIM position.
    QCOMPARE(modem.commands().filter(QRegularExpression("^AT\\+CMGR=")).size(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(client.foyerRecalls(), (QList<int>{2, 3, 4}), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(client.bus().command("preset 3", 1000), QStringLiteral("OK 4"), Bound);
}

// The modem's line hangs up (its pseudo-terminal closed, as when the program behind it ends): one
// error line names the port, the client does not spin on the dead line, looks for the modem
// again, and a modem that comes back under the same name (a link pointed at it) is set up again
// and obeyed.
void TestSmsGateway::modemThatGoesAwayIsFoundAgainByItsName()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("modem-by-id"));
    auto first = std::make_unique<FakeModem>();
    QVERIFY(QFile::link(first->portPath(), name));
    SmsClient client(name);
    QVERIFY(client.isReady());
    QTRY_VERIFY_WITH_TIMEOUT(first->notifying() && client.link().isIdle(), Bound);
    const QString device = client.link().portName();
    QCOMPARE(device, first->portPath());
    const auto errors = [&client] { return client.monitor.filter(QRegularExpression("^ERROR \\*\\*\\* ")); };

    // The link goes with its device, as a by-id link does when the modem is unplugged. Left
    // behind, it would name the next pseudo-terminal the system hands out under that number:
    // another test's modem or bus, which this client would then take over.
    QVERIFY(QFile::remove(name));
    // A hung-up line polls as ready and reads 0 bytes, and the serial layer tells that apart from
    // a vanished device only by the error number an earlier call happened to leave. In the
    // running client (the modem's program another process) that is seldom one it takes for a
    // vanished device; this test's own pseudo-terminals leave one, so it leaves none.
    first.reset();
    errno = 0;
    QTRY_VERIFY_WITH_TIMEOUT(!errors().isEmpty(), Bound);
    QVERIFY2(errors().first().contains(device), qPrintable(errors().first()));
    QVERIFY(!client.link().isConnected());

    // While it is away, the client looks for it again and again, and is otherwise idle.
    const qsizetype probes = client.silent3().masterData().count("AT\r");
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuBefore = cpuMs();
    QTRY_VERIFY_WITH_TIMEOUT(client.silent3().masterData().count("AT\r") >= probes + 3, Bound);
    const qint64 used = cpuMs() - cpuBefore;
    const qint64 elapsed = wall.elapsed();
    QVERIFY2(used * 10 < elapsed * 3,
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(used).arg(elapsed)));

    FakeModem second;
    QVERIFY(QFile::link(second.portPath(), name));
    QTRY_VERIFY_WITH_TIMEOUT(second.notifying() && client.link().isIdle(), Bound);
    QVERIFY(second.textMode());
    QCOMPARE(client.window().smsGateway()->window()->CommsDialogLabel->text(),
             QStringLiteral("Comms Diag on Port ") + second.portPath());
    second.deliver(Allowed, "Foyer, Dim");
    QTRY_COMPARE_WITH_TIMEOUT(client.bus().command("preset 3", 1000), QStringLiteral("OK 3"), Bound);
    QCOMPARE(errors().size(), 1);
}

QTEST_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
