#include "senderratelimiter.h"
#include "serversettings.h"
#include "transmitqueue.h"
#include "velonpacket.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {
QByteArray packetFor(int n)
{
    return VelonPacket::logical(quint8(n), 0, VelonPacket::SelectPreset, 0, 0);
}

// The queue's order as sender letters: "ABAB".
QString senders(const TransmitQueue &queue)
{
    QString out;
    for (const QString &line : queue.lines())
        out += line.section(QStringLiteral("from "), 1).front();
    return out;
}
} // namespace

// The bounds that keep one sender from taking the server from the others: turns and shares in the
// transmit queue, and the rate of each sender's datagrams; and the bound on what the settings file
// may make the server hold.
class TestServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void sendersTakeTurns_data();
    void sendersTakeTurns();
    void shareAndTotalAreBounded();
    void headIsNeverDisplaced();
    void clearKeepsTheTurns();
    void rateAllowsBurstThenRate();
    void reportsAtMostOnceASecond();
    void senderTableIsBounded();
    void oversizedSettingIsNotRead();
};

void TestServerLimits::sendersTakeTurns_data()
{
    QTest::addColumn<QString>("arrivals"); // one letter per packet queued; '-' releases the head
    QTest::addColumn<QString>("order");
    QTest::newRow("one sender keeps its order") << "AAAA"
                                                << "AAAA";
    QTest::newRow("a flood and a latecomer") << "AAAAB"
                                             << "ABAAA";
    QTest::newRow("three senders") << "AAABBC"
                                   << "ABCABA";
    QTest::newRow("latecomer after releases") << "AAAA--B"
                                              << "ABA";
    QTest::newRow("sender back after it emptied") << "AB-B-AA"
                                                  << "BAA";
    QTest::newRow("head is never passed") << "A-AB"
                                          << "AB";
}

void TestServerLimits::sendersTakeTurns()
{
    QFETCH(QString, arrivals);
    QFETCH(QString, order);
    TransmitQueue queue;
    int n = 1;
    for (const QChar c : arrivals) {
        if (c == QLatin1Char('-'))
            queue.takeHead();
        else
            QCOMPARE(queue.enqueue(packetFor(n++), QString(c), QDateTime()), TransmitQueue::Refusal::None);
    }
    QCOMPARE(senders(queue), order);
}

void TestServerLimits::shareAndTotalAreBounded()
{
    TransmitQueue queue;
    queue.setLimit(6);
    queue.setSenderLimit(4);
    QSignalSpy displaced(&queue, &TransmitQueue::displaced);
    const auto send = [&queue](const char *sender, int n) {
        return queue.enqueue(packetFor(n), QString::fromLatin1(sender), QDateTime());
    };
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(send("A", n), TransmitQueue::Refusal::None);
    QCOMPARE(send("A", 5), TransmitQueue::Refusal::SenderFull);
    QCOMPARE(send("B", 11), TransmitQueue::Refusal::None);
    QCOMPARE(send("B", 12), TransmitQueue::Refusal::None); // the total is full now

    // A sender below its fair share (6 / senders holding packets) is not refused: the newest
    // packets of the sender holding the most make room.
    QCOMPARE(send("C", 21), TransmitQueue::Refusal::None);
    QCOMPARE(send("C", 22), TransmitQueue::Refusal::None);
    QCOMPARE(queue.size(), 6);
    QCOMPARE(displaced.size(), 2);
    QCOMPARE(displaced.at(0).at(0).toString(), QStringLiteral("A"));
    QCOMPARE(displaced.at(0).at(1).toByteArray(), packetFor(4));
    QCOMPARE(displaced.at(0).at(2).toString(), QStringLiteral("C"));
    QCOMPARE(displaced.at(1).at(1).toByteArray(), packetFor(3));
    // Every sender holds its share: the total refuses them all.
    for (const char *sender : {"A", "B", "C"})
        QCOMPARE(send(sender, 99), TransmitQueue::Refusal::QueueFull);
    QCOMPARE(senders(queue), QStringLiteral("ABCABC"));

    // Released packets make room in the total again.
    QCOMPARE(queue.takeHead().sender, QStringLiteral("A"));
    QCOMPARE(send("A", 6), TransmitQueue::Refusal::None);
}

void TestServerLimits::headIsNeverDisplaced()
{
    TransmitQueue queue;
    queue.setLimit(1);
    QCOMPARE(queue.enqueue(packetFor(1), QStringLiteral("A"), QDateTime()), TransmitQueue::Refusal::None);
    // The head is being written: it stays even for a sender below its share.
    QCOMPARE(queue.enqueue(packetFor(2), QStringLiteral("B"), QDateTime()), TransmitQueue::Refusal::QueueFull);
    QCOMPARE(queue.head().packet, packetFor(1));
}

void TestServerLimits::clearKeepsTheTurns()
{
    TransmitQueue queue;
    queue.setSenderLimit(2);
    for (const char *s : {"A", "A", "B"})
        queue.enqueue(packetFor(1), QString::fromLatin1(s), QDateTime());
    queue.clearAllButHead();
    QCOMPARE(senders(queue), QStringLiteral("A"));
    // The cleared packets no longer count against their senders.
    QCOMPARE(queue.enqueue(packetFor(2), QStringLiteral("A"), QDateTime()), TransmitQueue::Refusal::None);
    QCOMPARE(queue.enqueue(packetFor(3), QStringLiteral("B"), QDateTime()), TransmitQueue::Refusal::None);
    QCOMPARE(queue.enqueue(packetFor(4), QStringLiteral("B"), QDateTime()), TransmitQueue::Refusal::None);
    QCOMPARE(queue.enqueue(packetFor(5), QStringLiteral("B"), QDateTime()),
             TransmitQueue::Refusal::SenderFull);
}

void TestServerLimits::rateAllowsBurstThenRate()
{
    SenderRateLimiter limiter;
    limiter.setRate(10); // a bucket of 20
    int allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += limiter.allow(QStringLiteral("a"), 1.0, 0);
    QCOMPARE(allowed, 20);
    // Another sender has a bucket of its own.
    QVERIFY(limiter.allow(QStringLiteral("b"), 1.0, 0));
    // Half a second later five more.
    allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += limiter.allow(QStringLiteral("a"), 1.0, 500);
    QCOMPARE(allowed, 5);
    // A dear request waits until the bucket holds its cost.
    QVERIFY(!limiter.allow(QStringLiteral("a"), 20.0, 1000));
    QVERIFY(limiter.allow(QStringLiteral("a"), 20.0, 2500));
}

void TestServerLimits::reportsAtMostOnceASecond()
{
    SenderRateLimiter limiter;
    QVERIFY(limiter.mayReport(QStringLiteral("a"), 0));
    QVERIFY(!limiter.mayReport(QStringLiteral("a"), 999));
    QVERIFY(limiter.mayReport(QStringLiteral("b"), 999));
    QVERIFY(limiter.mayReport(QStringLiteral("a"), 1000));
}

void TestServerLimits::senderTableIsBounded()
{
    SenderRateLimiter limiter;
    limiter.setRate(10);
    // Busy senders fill the table; the next ones share one bucket.
    for (int i = 0; i < SenderRateLimiter::MaxSenders; ++i)
        QVERIFY(limiter.allow(QString::number(i), 20.0, 0));
    QCOMPARE(limiter.size(), SenderRateLimiter::MaxSenders);
    int allowed = 0;
    for (int i = 0; i < 100; ++i)
        allowed += limiter.allow(QStringLiteral("new%1").arg(i), 1.0, 0);
    QCOMPARE(allowed, 20);
    QCOMPARE(limiter.size(), SenderRateLimiter::MaxSenders);
    // Once they have been idle long enough to refill, their places are free again.
    QVERIFY(limiter.allow(QStringLiteral("newcomer"), 1.0, 5000));
    QCOMPARE(limiter.size(), 1);
}

void TestServerLimits::oversizedSettingIsNotRead()
{
    constexpr qsizetype bound = ServerSettings::MaxValueLength;
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                        ServerSettings::Application);
        store.clear();
        store.setValue(QStringLiteral("Comms/comport"), QString(bound + 1, QLatin1Char('7')));
        store.setValue(QStringLiteral("Comms/Baud"), QString(100000, QLatin1Char('9')));
        store.setValue(QStringLiteral("Comms/LocalIP"),
                       QString(bound, QLatin1Char('1'))); // at the bound: read
        store.setValue(QStringLiteral("Administration/RestartCommand"), QString(bound + 1, QLatin1Char('r')));
        store.sync();
    }
    ServerSettings settings;
    QStringList problems;
    settings.setProblemReporter([&problems](const QString &text) { problems << text; });
    // Read as if missing, however often and in whatever spelling it is asked for.
    for (int i = 0; i < 3; ++i) {
        const CommsSettings comms = settings.comms();
        QCOMPARE(comms.comPort, QString());
        QCOMPARE(comms.baud, QString());
        QCOMPARE(comms.localIp.size(), bound);
        QCOMPARE(comms.restartCommand, ServerSettings::DefaultRestartCommand);
    }
    QCOMPARE(settings.value(QStringLiteral("COMMS"), QStringLiteral("ComPort"), QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(problems.size(), 3);
    problems.sort();
    QVERIFY2(problems.at(0).startsWith(QStringLiteral("Setting Administration/RestartCommand in ")),
             qPrintable(problems.at(0)));
    QVERIFY2(problems.at(1).contains(QStringLiteral("Setting Comms/Baud in ")) &&
                 problems.at(1).endsWith(
                     QStringLiteral("not read: 100000 characters long, at most 1024 are taken")),
             qPrintable(problems.at(1)));
    QVERIFY2(problems.at(2).startsWith(QStringLiteral("Setting Comms/comport in ")) &&
                 problems.at(2).contains(QStringLiteral("1025 characters")),
             qPrintable(problems.at(2)));
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_serverlimits.moc"
