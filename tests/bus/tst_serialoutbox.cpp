/*
 * Tests the serial outbox, a queue of packets waiting for their echo. append stamps each packet
 * with a time and countWrite counts writes of the head. retireIfEcho, takeUnconfirmedHead,
 * dropQueuedBefore and trimOverflow take packets off the front in these tests, and headWrites
 * returns to 0 whenever a new head takes over. replaceWaiting lets a newer level overwrite a
 * queued, unwritten one in its place.
 */
#include "serialoutbox.h"
#include "velonpacket.h"

#include <QTest>

namespace {
// Distinct packets for each n: the area cycles 1 to 255 and d1 counts the turns, so head() shows
// exactly which packet survived.
QByteArray packet(int n)
{
    return VelonPacket::logical(quint8(1 + n % 255), quint8(n / 255), VelonPacket::SetChannel, 0, 0);
}
} // namespace

// The outbox rules: the overflow rule, the echo that retires the head, the head given up
// after too many unechoed writes, the packets that waited too long for a lost port, and a
// newest level taking the place of an unwritten one.
class TestSerialOutbox : public QObject
{
    Q_OBJECT

private slots:
    void overflow_data()
    {
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("newHead");
        QTest::newRow("500 stay") << 500 << 500 << 0;
        // Above 500 the 250 oldest go: 501 leaves 251 with packet 250 at the head, and the write
        // count is reset because that head was never written.
        QTest::newRow("501 lose the 250 oldest") << 501 << 251 << 250;
        QTest::newRow("900 lose the 250 oldest") << 900 << 650 << 250;
    }

    void overflow()
    {
        QFETCH(int, queued);
        QFETCH(int, left);
        QFETCH(int, newHead);
        SerialOutbox outbox;
        for (int n = 0; n < queued; ++n)
            outbox.append(packet(n), 0);
        outbox.countWrite();
        QCOMPARE(outbox.trimOverflow(), left != queued);
        QCOMPARE(outbox.size(), left);
        QCOMPARE(outbox.head(), packet(newHead));
        QCOMPARE(outbox.headWrites(), left != queued ? 0 : 1);
    }

    void onlyTheWholeHeadIsItsEcho()
    {
        SerialOutbox outbox;
        outbox.append(packet(1), 0);
        outbox.append(packet(2), 0);
        outbox.countWrite();
        // Only an exact match of the head retires it: a prefix, the head twice or a later packet
        // do not, and an empty outbox retires nothing.
        QVERIFY(!outbox.retireIfEcho(packet(1).left(4)));
        QVERIFY(!outbox.retireIfEcho(packet(1) + packet(1)));
        QVERIFY(!outbox.retireIfEcho(packet(2)));
        QVERIFY(outbox.retireIfEcho(packet(1)));
        QCOMPARE(outbox.head(), packet(2));
        QCOMPARE(outbox.headWrites(), 0);
        QVERIFY(outbox.retireIfEcho(packet(2)));
        QVERIFY(!outbox.retireIfEcho(packet(2)));
    }

    void unechoedHeadIsGivenUpAndTheRestMovesOn()
    {
        SerialOutbox outbox;
        outbox.append(packet(1), 0);
        outbox.append(packet(2), 0);
        for (int write = 1; write <= 3; ++write) {
            // Nothing is given up until the head has been written the given 3 times; the check
            // after the third write hands back the head, and packet 2 takes over unwritten.
            QVERIFY(!outbox.takeUnconfirmedHead(3));
            outbox.countWrite();
        }
        QCOMPARE(outbox.takeUnconfirmedHead(3), std::optional<QByteArray>(packet(1)));
        QCOMPARE(outbox.head(), packet(2));
        QCOMPARE(outbox.headWrites(), 0);
        QVERIFY(!outbox.takeUnconfirmedHead(3));
    }

    void packetsQueuedTooLongAgoAreDropped()
    {
        SerialOutbox outbox;
        outbox.append(packet(1), 1000);
        outbox.append(packet(2), 2000);
        outbox.append(packet(3), 3000);
        outbox.countWrite();
        // The cut is strict: the packet stamped 1000 is not before 1000, so it stays with its
        // write count; 2500 then drops those stamped 1000 and 2000.
        QCOMPARE(outbox.dropQueuedBefore(1000), 0);
        QCOMPARE(outbox.headWrites(), 1);
        QCOMPARE(outbox.dropQueuedBefore(2500), 2);
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(outbox.head(), packet(3));
        QCOMPARE(outbox.headWrites(), 0); // a new head has not been written yet
    }

    void newestLevelTakesTheUnwrittenPlace()
    {
        const auto level = [](int channel, int value) {
            return VelonPacket::logical(5, quint8(channel - 1), VelonPacket::SetChannel, quint8(value), 0);
        };
        SerialOutbox outbox;
        // A level for the same area and channel replaces an unwritten one in its place. The
        // written head is never replaced, and another channel or a fade opcode is appended. That
        // leaves four packets, with level 50 ahead of channel 2.
        QVERIFY(!outbox.replaceWaiting(level(1, 10), 0));
        QVERIFY(outbox.replaceWaiting(level(1, 20), 0)); // the head, not written yet
        outbox.countWrite();
        QVERIFY(!outbox.replaceWaiting(level(1, 30), 0)); // the written head awaits its echo
        QVERIFY(!outbox.replaceWaiting(level(2, 40), 0));
        QVERIFY(outbox.replaceWaiting(level(1, 50), 0));
        QVERIFY(!outbox.replaceWaiting(VelonPacket::logical(5, 0, VelonPacket::SetChannelFade, 60, 1), 0));
        QCOMPARE(outbox.size(), 4);
        QVERIFY(outbox.retireIfEcho(level(1, 20)));
        QCOMPARE(outbox.head(), level(1, 50));
        QVERIFY(outbox.retireIfEcho(level(1, 50)));
        QCOMPARE(outbox.head(), level(2, 40));
    }
};

QTEST_GUILESS_MAIN(TestSerialOutbox)
#include "tst_serialoutbox.moc"
