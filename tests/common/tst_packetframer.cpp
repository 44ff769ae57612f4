/*
 * Tests for PacketFramer, which cuts serial reads into whole packets and hands out stray bytes as
 * separate chunks, however the reads are split or merged. `feed` returns the chunks a read
 * completes, and `pending` counts the bytes still held. `flush` hands out everything held, while
 * `flushStray` hands out only the stray bytes and keeps a begun packet. `takeStrayEcho` hands out
 * held bytes only when they match the written text. Each test uses a fresh framer, so no held
 * bytes carry over between tests.
 */
#include "packetframer.h"
#include "vantorelmodule.h"

#include <QTest>

using Chunks = QList<QByteArray>;

class TestPacketFramer : public QObject
{
    Q_OBJECT

private slots:
    void cutsWhateverTheReadsReturned_data();
    void cutsWhateverTheReadsReturned();
    void partialPacketWaitsThenFlushes();
    void begunPacketOutlivesShortQuiet();
    void noiseComesOutInBoundedChunks();
    void strayEchoComesOutAtOnce_data();
    void strayEchoComesOutAtOnce();
};

void TestPacketFramer::cutsWhateverTheReadsReturned_data()
{
    const QByteArray a = VantorelModule::PresetPacket(1, 1);
    const QByteArray b = VantorelModule::PresetPacket(2, 5);
    QByteArray corrupt = a;
    // Alters one byte inside the first packet so it no longer passes as a packet; the row below
    // expects it to come out whole, as one stray chunk, with `b` still found after it.
    corrupt[7] = static_cast<char>(corrupt.at(7) + 1);
    // A seven-byte text that is not a packet; the same length is used in the echo tests further
    // down.
    const QByteArray notice("C120000", 7);

    QTest::addColumn<Chunks>("reads");
    QTest::addColumn<Chunks>("expected");
    QTest::newRow("one packet") << Chunks{a} << Chunks{a};
    QTest::newRow("split in two reads") << Chunks{a.left(3), a.mid(3)} << Chunks{a};
    QTest::newRow("two merged") << Chunks{a + b} << Chunks{a, b};
    QTest::newRow("merged and split") << Chunks{a + b.left(5), b.mid(5)} << Chunks{a, b};
    // The two leading bytes come out as their own chunk, ahead of the packet and not joined to it.
    QTest::newRow("garbage then packet")
        << Chunks{QByteArray("\x01\x02", 2) + a} << Chunks{QByteArray("\x01\x02", 2), a};
    QTest::newRow("corrupt checksum is stray, next packet found")
        << Chunks{corrupt + b} << Chunks{corrupt, b};
    QTest::newRow("shutdown notice before a packet") << Chunks{notice, a} << Chunks{notice, a};
}

void TestPacketFramer::cutsWhateverTheReadsReturned()
{
    QFETCH(Chunks, reads);
    QFETCH(Chunks, expected);
    PacketFramer framer;
    Chunks got;
    for (const QByteArray &r : reads)
        got += framer.feed(r);
    QCOMPARE(got, expected);
    // No row leaves bytes behind, so each read sequence ends on a boundary that the framer
    // recognises.
    QCOMPARE(framer.pending(), 0);
}

void TestPacketFramer::partialPacketWaitsThenFlushes()
{
    PacketFramer framer;
    const QByteArray a = VantorelModule::PresetPacket(1, 1);
    // Five bytes of a packet are not enough for `feed` to return anything; all five stay held.
    QVERIFY(framer.feed(a.left(5)).isEmpty());
    QCOMPARE(framer.pending(), 5);
    QCOMPARE(framer.flush(), Chunks{a.left(5)});
    QCOMPARE(framer.pending(), 0);
    // A lone byte is held as well rather than handed out at once; only `flush` releases it.
    QVERIFY(framer.feed(QByteArray("\x41", 1)).isEmpty());
    QCOMPARE(framer.flush(), Chunks{QByteArray("\x41", 1)});
}

void TestPacketFramer::begunPacketOutlivesShortQuiet()
{
    // An echo read in two halves with a quiet spell between them: the stray bytes before it come
    // out on the short quiet, the begun packet is completed by its second half.
    PacketFramer framer;
    const QByteArray a = VantorelModule::PresetPacket(1, 1);
    const QByteArray notice("C120000", 7);
    QVERIFY(framer.feed(notice + a.left(3)).isEmpty());
    QCOMPARE(framer.flushStray(), Chunks{notice});
    QVERIFY(framer.holdsBegunPacket());
    // A second short quiet releases nothing more, because the only bytes left belong to the begun
    // packet.
    QCOMPARE(framer.flushStray(), Chunks{});
    // The second half completes the packet, so it comes out as one chunk equal to `a`, not as two
    // pieces.
    QCOMPARE(framer.feed(a.mid(3)), Chunks{a});
    QVERIFY(!framer.holdsBegunPacket());
    QCOMPARE(framer.pending(), 0);

    // A new start byte abandons a begun packet that never finishes.
    const QByteArray b = VantorelModule::PresetPacket(2, 5);
    QVERIFY(framer.feed(a.left(4)).isEmpty());
    // The start of `b` abandons the four held bytes, which come out as a stray chunk before `b`.
    QCOMPARE(framer.feed(b), (Chunks{a.left(4), b}));
}

void TestPacketFramer::noiseComesOutInBoundedChunks()
{
    PacketFramer framer;
    const QByteArray noise(1000, '\x55');
    // The noise has no packet in it, so it is split between what `feed` returns and what
    // `flushStray` still holds.
    Chunks chunks = framer.feed(noise);
    chunks += framer.flushStray();
    QByteArray joined;
    for (const QByteArray &c : chunks) {
        // Every chunk obeys the bound, yet joined in order the chunks give back all 1000 bytes.
        QVERIFY(c.size() <= PacketFramer::MaxStrayChunk);
        joined += c;
    }
    QCOMPARE(joined, noise);
    QCOMPARE(framer.pending(), 0);
}

void TestPacketFramer::strayEchoComesOutAtOnce_data()
{
    const QByteArray notice("C144519", 7);
    const QByteArray a = VantorelModule::PresetPacket(1, 1);

    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<Chunks>("expected");
    QTest::addColumn<int>("held");
    // `held` is the number of bytes `pending` reports after `takeStrayEcho`. It is 0 when the
    // whole read was the echo.
    QTest::newRow("the notice's echo") << notice << notice << Chunks{notice} << 0;
    // The echo comes out and the three bytes of the begun packet stay held.
    QTest::newRow("echo, then a packet begins") << notice + a.left(3) << notice << Chunks{notice} << 3;
    // Half the echo is no match, so all four bytes stay held.
    QTest::newRow("half the echo") << notice.left(4) << notice << Chunks{} << 4;
    QTest::newRow("another notice of the same length") << QByteArray("C144518") << notice << Chunks{} << 7;
    // One leading byte keeps the echo from matching at the front, so all eight bytes stay held.
    QTest::newRow("noise before the echo") << "\x01" + notice << notice << Chunks{} << 8;
    // An empty written text never matches, even though the read is a notice.
    QTest::newRow("nothing written") << notice << QByteArray() << Chunks{} << 7;
}

void TestPacketFramer::strayEchoComesOutAtOnce()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, written);
    QFETCH(Chunks, expected);
    QFETCH(int, held);
    PacketFramer framer;
    // Every row's read is held by `feed` with nothing returned, so only `takeStrayEcho` decides
    // what comes out.
    QVERIFY(framer.feed(read).isEmpty());
    QCOMPARE(framer.takeStrayEcho(written), expected);
    QCOMPARE(framer.pending(), held);
}

QTEST_GUILESS_MAIN(TestPacketFramer)
#include "tst_packetframer.moc"
