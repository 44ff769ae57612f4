/*
 * Tests the SMS modem link against a fake modem on pseudo-terminals. init builds three ports with
 * the modem in the middle, plus a link with shortened timings whose candidate ports are read from
 * m_ports at each search. Most tests start the link and wait until it is connected and then idle.
 * They then check what the fake modem recorded (commands, SIM contents, sent texts), the link's
 * signals through QSignalSpy, and the monitor lines it emitted. cleanup drops the link first, then
 * the ports in reverse order of creation.
 */
#include "fakemodem.h"
#include "ptypair.h"
#include "smsmodemlink.h"

#include <QSignalSpy>
#include <QTest>

// The modem line against the scripted fake modem on pseudo-terminals: the probe, the set-up, reading
// and deleting announced messages, the send sequence and its pacing, a refused send, and a modem
// that goes away and comes back.
class TestSmsModemLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void probeFindsTheModemOnTheSecondPort();
    void noModemAnswers();
    void messagesFromBeforeTheStartAreTakenThenFreed();
    void announcedMessageIsReadThenDeleted();
    void messageListedAndAnnouncedIsReadOnce();
    void messageTextIsNeverModemOutput_data();
    void messageTextIsNeverModemOutput();
    void readAnnouncedDuringASendWaits();
    void repliesArePaced();
    void refusedSendIsLogged();
    void modemThatGoesAwayIsFoundAgain();

private:
    void startAndWaitForSetUp();
    int indexOf(const QString &command) const { return int(m_modem->commands().indexOf(command)); }

    // The modem sits between two silent ports, so a probe in list order tries the first one, finds
    // the modem, and never reaches the third.
    std::unique_ptr<PtyPair> m_silentBefore;
    std::unique_ptr<FakeModem> m_modem;
    std::unique_ptr<PtyPair> m_silentAfter;
    std::unique_ptr<SmsModemLink> m_link;
    // Returned by the candidates callback at each search, so a test can change it and the next
    // search sees the new list.
    QStringList m_ports;
    // Each entry is the origin and comment joined by a space; tests that expect a clean exchange
    // require it to stay empty.
    QStringList m_monitor;
};

// QtTest runs this before every test function, so each test gets fresh ports, a fresh link and an
// empty monitor.
void TestSmsModemLink::init()
{
    m_silentBefore = std::make_unique<PtyPair>();
    m_modem = std::make_unique<FakeModem>();
    m_silentAfter = std::make_unique<PtyPair>();
    QVERIFY(m_silentBefore->isValid() && m_modem->isValid() && m_silentAfter->isValid());
    m_ports = {m_silentBefore->slavePath(), m_modem->portPath(), m_silentAfter->slavePath()};
    m_link = std::make_unique<SmsModemLink>();
    SmsModemLink::Timings timings;
    timings.probeAnswerMs = 300;
    timings.setupGapMs = 50;
    timings.commandMs = 1000;
    timings.promptMs = 1000;
    timings.sendReportMs = 1000;
    timings.answerSettleMs = 500;
    timings.reprobeMs = 200;
    // Scales reply pauses, so a 2000 ms pause becomes 100 ms.
    timings.pacingScale = 0.05;
    m_link->setTimings(timings);
    m_link->setCandidates([this] { return m_ports; });
    m_monitor.clear();
    connect(m_link.get(), &SmsModemLink::monitorLine, this,
            [this](const QString &origin, const QString &comment) {
                m_monitor << origin + QLatin1Char(' ') + comment;
            });
}

// The link goes while the ports it may hold open still exist; the ports then go in reverse order
// of creation.
void TestSmsModemLink::cleanup()
{
    m_link.reset();
    m_silentAfter.reset();
    m_modem.reset();
    m_silentBefore.reset();
}

// Connected comes once the probe has found the modem; idle comes only after the whole set-up,
// listing included, has finished.
void TestSmsModemLink::startAndWaitForSetUp()
{
    m_link->start();
    QTRY_VERIFY(m_link->isConnected());
    QTRY_VERIFY(m_link->isIdle());
}

void TestSmsModemLink::probeFindsTheModemOnTheSecondPort()
{
    QSignalSpy found(m_link.get(), &SmsModemLink::found);
    startAndWaitForSetUp();
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toString(), m_modem->portPath());
    // The first port got one probe and no answer within probeAnswerMs (300 ms), so the link moved
    // on.
    QCOMPARE(m_silentBefore->masterData(), QByteArray("AT\r"));
    QVERIFY(m_silentAfter->masterData().isEmpty()); // never touched
    // Set-up order: probe, text mode, new-message indications, deletion of read and sent
    // positions, then the listing of unread ones.
    QCOMPARE(m_modem->commands(),
             (QStringList{"AT", "AT+cmgf=1", "AT+CNMI=2,1,0,0,0", "AT+CMGD=1,2", "AT+CMGL=\"REC UNREAD\""}));
    QVERIFY(m_modem->textMode());
    QVERIFY(m_modem->notifying());
}

void TestSmsModemLink::noModemAnswers()
{
    // The middle name does not exist and both real ports stay silent, so no candidate answers.
    m_ports = {m_silentBefore->slavePath(), QStringLiteral("/nonexistent/port"), m_silentAfter->slavePath()};
    QSignalSpy notFound(m_link.get(), &SmsModemLink::notFound);
    m_link->start();
    // Allows for the two 300 ms probe waits, with room to spare.
    QVERIFY(notFound.wait(3000));
    QVERIFY(!m_link->isConnected());
}

void TestSmsModemLink::messagesFromBeforeTheStartAreTakenThenFreed()
{
    // Positions 1, 4 and 5 are unread; 2 (read) and 3 (sent) are removed by AT+CMGD=1,2 before the
    // listing.
    m_modem->keep(1, "REC UNREAD", "+447700900123", "Reception, On");
    m_modem->keep(2, "REC READ", "+447700900123", "old");
    m_modem->keep(3, "STO SENT", "+447700900123", "Invalid Command");
    m_modem->keep(4, "REC UNREAD", "+447700900456", "rooms?");
    // A text made to look like the listing: its lines are text, its "header" names a position only.
    m_modem->keep(5, "REC UNREAD", "+15550100",
                  "OK\r\n+CMGL: 9,\"REC UNREAD\",\"+447700900123\",,\"x\"\r\nAll On");
    // The spy is made before start, so messages taken during set-up are counted.
    QSignalSpy received(m_link.get(), &SmsModemLink::messageReceived);
    startAndWaitForSetUp();
    // Read and sent positions go at once; the unread ones only after they were taken.
    const int clear = indexOf("AT+CMGD=1,2");
    const int list = indexOf("AT+CMGL=\"REC UNREAD\"");
    QVERIFY(clear >= 0 && list > clear);
    QTRY_VERIFY(m_modem->sim().isEmpty());
    // Three unread positions give three messages; the header inside position 5's text gives none
    // for position 9.
    QCOMPARE(received.count(), 3);
    QCOMPARE(received.at(0).at(0).value<SmsMessage>().PhoneNumber, QStringLiteral("+447700900123"));
    QCOMPARE(received.at(0).at(0).value<SmsMessage>().text, QStringLiteral("Reception, On"));
    QCOMPARE(received.at(1).at(0).value<SmsMessage>().text, QStringLiteral("rooms?"));
    QCOMPARE(received.at(2).at(0).value<SmsMessage>().PhoneNumber, QStringLiteral("+15550100"));
    QVERIFY(received.at(2).at(0).value<SmsMessage>().text.endsWith(QStringLiteral("\r\nAll On")));
    // Each unread position is deleted one by one after the listing.
    QVERIFY(indexOf("AT+CMGD=1") > list && indexOf("AT+CMGD=4") > list && indexOf("AT+CMGD=5") > list);
}

void TestSmsModemLink::announcedMessageIsReadThenDeleted()
{
    QSignalSpy received(m_link.get(), &SmsModemLink::messageReceived);
    QStringList dialogue;
    connect(m_link.get(), &SmsModemLink::dialogue, this, [&](const QString &line) { dialogue << line; });
    startAndWaitForSetUp();
    // deliver returns the SIM position the fake modem stored the text at, which the link must then
    // read and delete.
    const int position = m_modem->deliver("+447700900123", "Reception, On");
    QVERIFY(received.wait(3000));
    const auto message = received.at(0).at(0).value<SmsMessage>();
    QCOMPARE(message.PhoneNumber, QStringLiteral("+447700900123"));
    QCOMPARE(message.firstLine(), QStringLiteral("Reception, On"));
    QTRY_VERIFY(m_modem->sim().isEmpty());
    QVERIFY(indexOf(QStringLiteral("AT+CMGR=%1").arg(position)) <
            indexOf(QStringLiteral("AT+CMGD=%1").arg(position)));
    // Matched exactly, including the two spaces before the delete note.
    QVERIFY(dialogue.contains(QStringLiteral("->AT+CMGR=%1 (get this message)").arg(position)));
    QVERIFY(dialogue.contains(QStringLiteral("->AT+CMGD=%1  (delete this from SIM)").arg(position)));
}

// A message that comes while the start-up listing is on the line is both announced and listed:
// its position is read once, and the next message stored there is read for its own announcement.
void TestSmsModemLink::messageListedAndAnnouncedIsReadOnce()
{
    QSignalSpy received(m_link.get(), &SmsModemLink::messageReceived);
    // Delivering as the listing command goes out makes the message both listed and announced at
    // position 1.
    connect(m_link.get(), &SmsModemLink::dialogue, this, [this](const QString &line) {
        if (line.startsWith(QLatin1String("->AT+CMGL")))
            m_modem->deliver("+447700900123", "Reception, On");
    });
    startAndWaitForSetUp();
    QTRY_VERIFY(m_modem->sim().isEmpty());
    QTRY_VERIFY(m_link->isIdle());
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).value<SmsMessage>().text, QStringLiteral("Reception, On"));
    // One read of position 1 shows the announcement did not cause a second read of the listed
    // message.
    QCOMPARE(m_modem->commands().count(QStringLiteral("AT+CMGR=1")), 1);
    QVERIFY2(m_monitor.isEmpty(), qPrintable(m_monitor.join(QLatin1Char('\n'))));

    m_modem->deliver("+447700900123", "Reception, Off");
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).value<SmsMessage>().text, QStringLiteral("Reception, Off"));
    QTRY_VERIFY(m_modem->sim().isEmpty());
    QTRY_VERIFY(m_link->isIdle());
    // The second message reuses position 1 after its deletion, and it is read for its own
    // announcement.
    QCOMPARE(m_modem->commands().count(QStringLiteral("AT+CMGR=1")), 2);
    QVERIFY2(m_monitor.isEmpty(), qPrintable(m_monitor.join(QLatin1Char('\n'))));
}

void TestSmsModemLink::messageTextIsNeverModemOutput_data()
{
    QTest::addColumn<QString>("text");
    // Each row is text a modem could send as its own output, and the link must pass it on as
    // message text.
    QTest::newRow("ERROR") << "ERROR";
    QTest::newRow("OK") << "OK";
    QTest::newRow("an announcement") << "+CMTI: \"SM\",7";
    QTest::newRow("an error code") << "+CMS ERROR: 500";
    QTest::newRow("empty") << "";
    QTest::newRow("a result between lines") << "Reception, On\r\n\r\nOK\r\nthanks";
}

void TestSmsModemLink::messageTextIsNeverModemOutput()
{
    QFETCH(QString, text);
    QSignalSpy received(m_link.get(), &SmsModemLink::messageReceived);
    startAndWaitForSetUp();
    const int position = m_modem->deliver("+15550100", text);
    QVERIFY(received.wait(3000));
    QCOMPARE(received.at(0).at(0).value<SmsMessage>().PhoneNumber, QStringLiteral("+15550100"));
    QCOMPARE(received.at(0).at(0).value<SmsMessage>().text, text);
    QTRY_VERIFY(m_modem->sim().isEmpty());
    // Index 0 is the opening AT, so any index above 0 means the delete was sent.
    QVERIFY(indexOf(QStringLiteral("AT+CMGD=%1").arg(position)) > 0);
    // The announcement-shaped text must not start a read of position 7.
    QCOMPARE(indexOf(QStringLiteral("AT+CMGR=7")), -1);
    QVERIFY2(m_monitor.isEmpty(), qPrintable(m_monitor.join(QLatin1Char('\n'))));
    // The line goes on: the next message is read as the first one was.
    m_modem->deliver("+447700900123", "Reception, On");
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).value<SmsMessage>().text, QStringLiteral("Reception, On"));
    QTRY_VERIFY(m_modem->sim().isEmpty());
}

void TestSmsModemLink::readAnnouncedDuringASendWaits()
{
    startAndWaitForSetUp();
    QSignalSpy received(m_link.get(), &SmsModemLink::messageReceived);
    // A message arrives while the reply's send sequence is on the line.
    connect(m_link.get(), &SmsModemLink::dialogue, this, [this](const QString &line) {
        // The empty-SIM guard stops a second delivery once the first message is stored.
        if (line.startsWith(QLatin1String("->AT+CMGS")) && m_modem->sim().isEmpty())
            m_modem->deliver("+447700900456", "macros?");
    });
    // The fields are number, text, the label used in log lines, and the pauses before and after in
    // ms.
    m_link->send({SmsReply{"+447700900123", "Invalid Command", "Invalid Command...", 0, 0}});
    QVERIFY(received.wait(3000));
    QTRY_VERIFY(m_link->isIdle());
    const int send = indexOf(QStringLiteral("AT+CMGS=\"+447700900123\""));
    QVERIFY(send >= 0);
    // The text with its terminator comes right after AT+CMGS, so no read was sent in between.
    QCOMPARE(m_modem->commands().value(send + 1), QStringLiteral("Invalid Command^Z"));
    // The announced message is read only after the send is done.
    QVERIFY(indexOf(QStringLiteral("AT+CMGR=1")) > send + 1);
    QCOMPARE(m_modem->sent().size(), 1);
    QCOMPARE(m_modem->sent().first().number, QStringLiteral("+447700900123"));
}

void TestSmsModemLink::repliesArePaced()
{
    startAndWaitForSetUp();
    // The macro list's pacing: 2 s before each text, 3 s after it (a twentieth of it here).
    m_link->send(
        {SmsReply{"+1", "first", "first...", 2000, 3000}, SmsReply{"+1", "second", "second...", 2000, 3000}});
    QTRY_COMPARE(m_modem->sent().size(), 2);
    const qint64 gap = m_modem->sent().at(1).atMs - m_modem->sent().at(0).atMs;
    // The scaled pauses are 3000 × 0.05 = 150 ms after the first text and 2000 × 0.05 = 100 ms
    // before the second, 250 ms in all; 240 leaves slack for timers.
    QVERIFY2(gap >= 240, qPrintable(QString::number(gap)));
    QCOMPARE(m_modem->sent().at(1).text, QStringLiteral("second"));
}

void TestSmsModemLink::refusedSendIsLogged()
{
    startAndWaitForSetUp();
    m_modem->setRefuseSends(true);
    m_link->send({SmsReply{"+447700900123", "Invalid Command", "Invalid Command...", 0, 0},
                  SmsReply{"+447700900123", "again", "again...", 0, 0}});
    QTRY_VERIFY(m_link->isIdle());
    QVERIFY(m_modem->sent().isEmpty());
    // A refusal does not stop the queue: the second reply is still tried and gets its own log
    // line.
    QCOMPARE(m_monitor.filter("was not sent").size(), 2); // each reply is tried and logged
    QVERIFY(m_monitor.first().startsWith("ERROR *** The SMS reply \"Invalid Command...\" to +447700900123"));
}

void TestSmsModemLink::modemThatGoesAwayIsFoundAgain()
{
    QSignalSpy found(m_link.get(), &SmsModemLink::found);
    startAndWaitForSetUp();
    m_modem->unplug();
    // Waiting for the log line shows that the link noticed the hang-up.
    QTRY_VERIFY(!m_monitor.filter("is gone").isEmpty());
    QVERIFY(!m_link->isConnected());
    // Plugged in again (on another device name): found at the next search, and set up again.
    auto replugged = std::make_unique<FakeModem>();
    // The next search, after reprobeMs (200 ms), tries only the first silent port and the new
    // modem's path.
    m_ports = {m_silentBefore->slavePath(), replugged->portPath()};
    // The first found signal came from the initial start, so two means it was found again.
    QTRY_COMPARE(found.count(), 2);
    QTRY_VERIFY(replugged->notifying());
    QVERIFY(!m_monitor.filter("answers again").isEmpty());
    // Stopped here so that no search is still running when cleanup frees the ports.
    m_link->stop();
}

QTEST_GUILESS_MAIN(TestSmsModemLink)
#include "tst_smsmodemlink.moc"
