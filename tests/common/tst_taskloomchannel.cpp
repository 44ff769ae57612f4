/*
 * Checks that `TaskloomChannel` turns a byte stream into `messageReceived` signals, one per framed
 * `TaskloomMessage`. A frame is a 4-byte big-endian body length followed by a QDataStream body of
 * version byte, kind byte, 32-bit number and argument list. Tests cut a stream of every kind at
 * any point, read from a device through `attach`, and check reentrant feeds from a handler. They
 * also check that a broken frame gives one `protocolError` and leaves the channel failed for good.
 */
#include "taskloomchannel.h"
#include "taskloommessage.h"

#include <QBuffer>
#include <QDataStream>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

using Kind = TaskloomMessage::Kind;
using Messages = QList<TaskloomMessage>;

namespace {

// Every byte value from 0 to 255, so the RS232command argument can be seen to pass through
// unchanged.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// One message of every kind, with arguments that exercise the edges of their types.
Messages everyKind()
{
    // Edges covered: the largest 32-bit number, -1, the largest qint32, a null string, a non-ASCII
    // character and bool arguments.
    return {
        {Kind::Hello, 0},
        {Kind::CreateObject, 7},
        {Kind::RunMacro,
         7,
         {QStringLiteral("Lobby 'evening'"), QStringLiteral("/srv/site/master/vantorel.db")}},
        {Kind::CancelMe, 7, {true}},
        {Kind::ReleaseObject, 7},
        {Kind::EventAck, 7},
        {Kind::Ping, 0},
        {Kind::Pong, 0},
        {Kind::Diagnostic, 7, {QStringLiteral("no lines")}},
        {Kind::RS232command, 0xFFFFFFFFu, {allBytes()}},
        {Kind::processcomplete, 7},
        {Kind::progress, 7, {qint32(-1)}},
        {Kind::WavFile, 7, {QStringLiteral("/media/chime \u00e9.wav")}},
        {Kind::SubMacro, 7, {QString()}},
        {Kind::CancelMacro, 7, {QStringLiteral("All Macros")}},
        {Kind::Email, 7, {QStringLiteral("Alarm")}},
        {Kind::RollCall, 7, {QStringLiteral("Floor 2")}},
        {Kind::EnableMacro, 7, {QStringLiteral("Night"), false}},
        {Kind::RunningCommandnumber, 7, {qint32(4096), QStringLiteral("waits for 1.5 seconds")}},
        {Kind::PlanViewNav, 7, {qint32(2147483647)}},
    };
}

QByteArray encodeAll(const Messages &messages)
{
    QByteArray stream;
    for (const TaskloomMessage &message : messages)
        stream += message.encode();
    return stream;
}

// A body written by hand, for the frames a correct peer never sends.
QByteArray frame(quint8 version, quint8 kind, const QVariantList &arguments)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // Fixes the QDataStream format, so the hand-made body is laid out the same whichever Qt
    // version runs the test.
    out.setVersion(QDataStream::Qt_6_4);
    out << version << kind << quint32(1) << arguments;
    QByteArray prefix(4, '\0');
    // The prefix counts only the body, not its own four bytes.
    qToBigEndian<quint32>(quint32(body.size()), prefix.data());
    return prefix + body;
}

} // namespace

class TestTaskloomChannel : public QObject
{
    Q_OBJECT

private slots:
    void everyKindSurvivesWhateverTheReads_data();
    void everyKindSurvivesWhateverTheReads();
    void readsFromADevice();
    void brokenStreamsAreRefused_data();
    void brokenStreamsAreRefused();
    void nestedFeedKeepsOrder();
};

void TestTaskloomChannel::everyKindSurvivesWhateverTheReads_data()
{
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("one byte at a time") << 1;
    QTest::newRow("three bytes, cutting prefixes") << 3;
    QTest::newRow("odd chunks across frames") << 37;
    QTest::newRow("all merged in one read") << 0;
}

void TestTaskloomChannel::everyKindSurvivesWhateverTheReads()
{
    QFETCH(int, chunkSize);
    const Messages sent = everyKind();
    const QByteArray stream = encodeAll(sent);
    TaskloomChannel channel;
    Messages got;
    connect(&channel, &TaskloomChannel::messageReceived, this,
            [&got](const TaskloomMessage &m) { got.append(m); });
    QSignalSpy errors(&channel, &TaskloomChannel::protocolError);
    // A chunk size of 0 feeds the whole stream at once; 3 cuts through the length prefixes and 37
    // cuts across frames.
    const qsizetype step = chunkSize > 0 ? chunkSize : stream.size();
    for (qsizetype pos = 0; pos < stream.size(); pos += step)
        channel.feed(stream.mid(pos, step));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(channel.pending(), 0);
    QCOMPARE(got.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i)
        QCOMPARE(got.at(i), sent.at(i));
    // Entry 9 of `everyKind` is the RS232command message; this checks its bytes directly.
    QCOMPARE(got.at(9).bytesArgument(0), allBytes());
}

void TestTaskloomChannel::readsFromADevice()
{
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    TaskloomChannel channel;
    channel.attach(&device);
    QSignalSpy received(&channel, &TaskloomChannel::messageReceived);
    const QByteArray stream = encodeAll(everyKind().mid(0, 3));
    // The first frame plus two bytes, so the second frame's length prefix is split across the two
    // readyRead signals.
    const qsizetype firstAndABit = TaskloomMessage(Kind::Hello, 0).encode().size() + 2;
    device.write(stream.left(firstAndABit));
    // The write left the position at the end; seeking back lets the channel read from the start.
    device.seek(0);
    // The test raises readyRead itself, so the reading happens at a known point.
    emit device.readyRead();
    QCOMPARE(received.count(), 1);
    // Appending to the buffer leaves the read position where it was, so the next read gets only
    // the new bytes.
    device.buffer() += stream.mid(firstAndABit);
    emit device.readyRead();
    QCOMPARE(received.count(), 3);
    QCOMPARE(received.at(2).at(0).value<TaskloomMessage>().kind(), Kind::RunMacro);
}

void TestTaskloomChannel::brokenStreamsAreRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("errorPart");
    QByteArray huge(4, '\0');
    // A length one above the limit is refused from the prefix alone, before any body arrives.
    qToBigEndian<quint32>(TaskloomMessage::MaxBodySize + 1, huge.data());
    QTest::newRow("frame too long") << huge << QStringLiteral("broken");
    QTest::newRow("other protocol version")
        << frame(TaskloomMessage::ProtocolVersion + 1, quint8(Kind::Hello), {})
        << QStringLiteral("version 2");
    QTest::newRow("unknown kind") << frame(TaskloomMessage::ProtocolVersion, 200, {})
                                  << QStringLiteral("unknown");
    QTest::newRow("argument of the wrong type")
        << frame(TaskloomMessage::ProtocolVersion, quint8(Kind::RS232command), {QStringLiteral("text")})
        << QStringLiteral("RS232command");
    QTest::newRow("argument missing")
        << frame(TaskloomMessage::ProtocolVersion, quint8(Kind::EnableMacro), {QStringLiteral("Night")})
        << QStringLiteral("EnableMacro");
    QByteArray truncated =
        frame(TaskloomMessage::ProtocolVersion, quint8(Kind::WavFile), {QStringLiteral("x")});
    truncated.chop(1);
    // Rewrites the prefix to the shortened length, so the frame is complete by its length but its
    // argument ends early.
    qToBigEndian<quint32>(quint32(truncated.size() - 4), truncated.data());
    QTest::newRow("body cut short inside its arguments") << truncated << QStringLiteral("WavFile");
}

void TestTaskloomChannel::brokenStreamsAreRefused()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, errorPart);
    TaskloomChannel channel;
    QSignalSpy received(&channel, &TaskloomChannel::messageReceived);
    QSignalSpy errors(&channel, &TaskloomChannel::protocolError);
    // A valid Hello comes first, to show that messages before the broken frame are still
    // delivered.
    channel.feed(TaskloomMessage(Kind::Hello, 0).encode() + stream);
    QCOMPARE(received.count(), 1);
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.at(0).at(0).toString().contains(errorPart), qPrintable(errors.at(0).at(0).toString()));
    QVERIFY(channel.hasFailed());
    // Nothing after a broken frame is trusted.
    channel.feed(TaskloomMessage(Kind::Pong, 0).encode());
    QCOMPARE(received.count(), 1);
    QCOMPARE(errors.count(), 1);
}

void TestTaskloomChannel::nestedFeedKeepsOrder()
{
    // A handler that lets events run may feed the next read before the current one is handed out.
    TaskloomChannel channel;
    QList<quint32> order;
    const QByteArray later = TaskloomMessage(Kind::EventAck, 3).encode();
    connect(&channel, &TaskloomChannel::messageReceived, this, [&](const TaskloomMessage &m) {
        order.append(m.objectId());
        if (m.objectId() == 1)
            channel.feed(later);
    });
    channel.feed(TaskloomMessage(Kind::EventAck, 1).encode() + TaskloomMessage(Kind::EventAck, 2).encode());
    // The message fed from inside the handler comes out after message 2, which was already in the
    // first read.
    QCOMPARE(order, (QList<quint32>{1, 2, 3}));
}

QTEST_GUILESS_MAIN(TestTaskloomChannel)
#include "tst_taskloomchannel.moc"
