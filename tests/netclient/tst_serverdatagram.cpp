/*
 * Checks ServerDatagram's builders and readers with data-driven Qt tests. Each _data slot fills a
 * table of rows, and its partner slot fetches the columns and compares them. The builder rows are
 * compared byte for byte, including spacing and the END tags. The version rows check parsing and
 * the 6.5 minimum through isAtLeast. The area-status and relay rows use a sentinel column (-1, or
 * a null string) to expect the reader to return nothing.
 */
#include "serverdatagram.h"
#include "velonpacket.h"

#include <QTest>

// The client's datagram texts byte for byte, and its readers of the server's replies.
class TestServerDatagram : public QObject
{
    Q_OBJECT

private slots:
    void sentTexts_data();
    void sentTexts();
    void version_data();
    void version();
    void areaStatus_data();
    void areaStatus();
    void relay_data();
    void relay();
};

void TestServerDatagram::sentTexts_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    // Each value runs straight into its END tag with no space between them, and two spaces
    // separate the fields.
    QTest::newRow("poll") << ServerDatagram::poll(QStringLiteral("pc1"), QStringLiteral("10.0.0.5"))
                          << QByteArray("POLL: HOSTNAME:pc1ENDHOSTNAME  HOSTIP:10.0.0.5ENDHOSTIP");
    QTest::newRow("version request") << ServerDatagram::versionRequest(QStringLiteral("10.0.0.5"))
                                     << QByteArray(
                                            "COMMAND:REQUESTVANTOSERVERVERSION ENDCOMMAND10.0.0.5ENDHOSTIP");
    // Packet bytes travel as they are, NUL and 0xFF included.
    const QByteArray packet = VelonPacket::logical(5, 0, 0x00, 0, 0);
    // The packet bytes sit raw between RS232: and ENDRS232, with no hex encoding.
    QTest::newRow("packet") << ServerDatagram::packet(packet, QStringLiteral("pc1"),
                                                      QStringLiteral("10.0.0.5"))
                            << QByteArray("RS232:") + packet +
                                   QByteArray("ENDRS232  HOSTNAME:pc1ENDHOSTNAME  HOSTIP:10.0.0.5ENDHOSTIP");
    QTest::newRow("RTSON") << ServerDatagram::watchdog("RTSON") << QByteArray("WATCHDOG:RTSON ENDWATCHDOG");
    QTest::newRow("DTROFF") << ServerDatagram::watchdog("DTROFF")
                            << QByteArray("WATCHDOG:DTROFF ENDWATCHDOG");
}

void TestServerDatagram::sentTexts()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built, expected);
}

void TestServerDatagram::version_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("accepted");
    // The accepted column is what isAtLeast(v, 6, 5) must return: true from 6.5 up, false for 6.4
    // and 5.9.
    QTest::newRow("this server") << QByteArray("VANTOSERVERVERSION:MAJOR:6 MINOR:500 BUILD:50") << 6 << 500
                                 << 50 << true;
    QTest::newRow("6.5") << QByteArray("VANTOSERVERVERSION:MAJOR:6 MINOR:5 BUILD:1") << 6 << 5 << 1 << true;
    QTest::newRow("6.4") << QByteArray("VANTOSERVERVERSION:MAJOR:6 MINOR:4 BUILD:1") << 6 << 4 << 1 << false;
    QTest::newRow("7.0") << QByteArray("VANTOSERVERVERSION:MAJOR:7 MINOR:0 BUILD:1") << 7 << 0 << 1 << true;
    // Whole numbers: 6.10 is newer than 6.5, not 6.1.
    QTest::newRow("6.10") << QByteArray("VANTOSERVERVERSION:MAJOR:6 MINOR:10 BUILD:1") << 6 << 10 << 1
                          << true;
    QTest::newRow("5.9") << QByteArray("VANTOSERVERVERSION:MAJOR:5 MINOR:9 BUILD:1") << 5 << 9 << 1 << false;
    // Only the first three digits of the build are read: BUILD:1234 yields 123, while major and
    // minor still parse as 6 and 5.
    QTest::newRow("four-digit build")
        << QByteArray("VANTOSERVERVERSION:MAJOR:6 MINOR:5 BUILD:1234") << 6 << 5 << 123 << true;
}

void TestServerDatagram::version()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(bool, accepted);
    // Every row must first be recognised as a version reply; readVersion is only checked on text
    // that passes.
    QVERIFY(ServerDatagram::isVersionReply(reply));
    const ServerDatagram::Version v = ServerDatagram::readVersion(reply);
    QCOMPARE(v.major, major);
    QCOMPARE(v.minor, minor);
    QCOMPARE(v.build, build);
    QCOMPARE(ServerDatagram::isAtLeast(v, 6, 5), accepted);
}

void TestServerDatagram::areaStatus_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("area"); // -1: no status
    QTest::addColumn<int>("preset");
    // The fields are zero-padded to three digits: "007" reads as area 7 and "012" as preset 12.
    QTest::newRow("area 7 preset 12") << QByteArray("AREA:007 IS IN PRESET:012") << 7 << 12;
    QTest::newRow("area 255 preset 1") << QByteArray("AREA:255 IS IN PRESET:001") << 255 << 1;
    // 300 is above the largest accepted area of 255, so the whole status is rejected rather than
    // clamped.
    QTest::newRow("area out of range") << QByteArray("AREA:300 IS IN PRESET:001") << -1 << 0;
    QTest::newRow("preset out of range") << QByteArray("AREA:003 IS IN PRESET:999") << -1 << 0;
    // Without the colon and digits after PRESET, there is no preset to read, so there is no
    // status.
    QTest::newRow("no preset tag") << QByteArray("AREA:003 IS IN PRESET") << -1 << 0;
    QTest::newRow("other datagram") << QByteArray("OK   :127.0.0.2") << -1 << 0;
}

void TestServerDatagram::areaStatus()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, area);
    QFETCH(int, preset);
    const auto status = ServerDatagram::readAreaStatus(datagram);
    // A status is expected exactly when the row's area is 0 or more. The preset column is only
    // compared when a status came back.
    QCOMPARE(status.has_value(), area >= 0);
    if (status) {
        QCOMPARE(status->area, area);
        QCOMPARE(status->preset, preset);
    }
}

void TestServerDatagram::relay_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("packetText"); // null: no relay
    // The length field 0023 matches the packet text: 8 hex pairs take 16 characters and 7 spaces
    // take 7 more, 23 in all. The reader stops there, before the " D:" date and origin fields.
    QTest::newRow("relay") << QByteArray("RS232:0023:1C 05 00 0A 00 01 FF D5 D: 13/12/2026 14:05:09 O:Comms")
                           << QStringLiteral("1C 05 00 0A 00 01 FF D5");
    // A length of zero gives no relay at all, not an empty packet text.
    QTest::newRow("length zero") << QByteArray("RS232:0000: D:  O:") << QString();
    // When the datagram ends before the stated length (40 here), the reader returns whatever text
    // is there.
    QTest::newRow("shorter than its length") << QByteArray("RS232:0040:1C 05") << QStringLiteral("1C 05");
    // RS232: must open the datagram; a single leading space is enough to reject it.
    QTest::newRow("not at the start") << QByteArray(" RS232:0023:1C 05 00 0A 00 01 FF D5") << QString();
}

void TestServerDatagram::relay()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, packetText);
    const auto text = ServerDatagram::readRelayPacketText(datagram);
    // A null string in the table means no relay is expected. An empty but non-null string would
    // instead expect an empty text.
    QCOMPARE(text.has_value(), !packetText.isNull());
    if (text)
        QCOMPARE(*text, packetText);
}

// This is a GUI-less main, so the tests run under a core application without any display.
QTEST_GUILESS_MAIN(TestServerDatagram)
#include "tst_serverdatagram.moc"
