#include "dailytime.h"
#include "panelpacket.h"
#include "velonpacket.h"

#include <QTest>
#include <QTimeZone>

// The panel's packets, the reports it reads from the server's relays, and its daily times.
class TestPanelPacket : public QObject
{
    Q_OBJECT

private slots:
    void presetRecall_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("fade");
        QTest::addColumn<QString>("packet");
        QTest::newRow("preset 9, 1 s") << 1 << 9 << "1"
                                       << "1C 01 32 00 00 01 FF B1";
        QTest::newRow("preset 12, 60 s") << 3 << 12 << "60"
                                         << "1C 03 B7 03 0B 01 FF 1C";
        QTest::newRow("empty fade is 1 s") << 1 << 1 << ""
                                           << "1C 01 32 00 00 00 FF B2";
        QTest::newRow("1500 s is 1200 s") << 1 << 1 << "1500"
                                          << "1C 01 60 00 EA 00 FF 9A";
        QTest::newRow("5.1 s") << 1 << 1 << "5.1"
                               << "1C 01 FE 00 00 00 FF E6";
        QTest::newRow("5.09 s, half to even") << 1 << 1 << "5.09"
                                              << "1C 01 FE 00 00 00 FF E6";
        QTest::newRow("5.12 s") << 1 << 1 << "5.12"
                                << "1C 01 00 00 01 00 FF E3";
        QTest::newRow("preset 0 sends nothing") << 1 << 0 << "1"
                                                << "";
        QTest::newRow("negative fade sends nothing") << 1 << 1 << "-1"
                                                     << "";
    }

    void presetRecall()
    {
        QFETCH(int, area);
        QFETCH(int, preset);
        QFETCH(QString, fade);
        QFETCH(QString, packet);
        QCOMPARE(VelonPacket::trimmedText(PanelPacket::presetRecall(area, preset, fade)), packet);
    }

    void askCurrentPreset()
    {
        QCOMPARE(VelonPacket::trimmedText(PanelPacket::askCurrentPreset(5)),
                 QStringLiteral("1C 05 00 63 00 00 FF 7D"));
    }

    void reports_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("preset"); // -1: no report
        QTest::newRow("recall") << VelonPacket::logical(3, 0x32, 0x0B, 0, 1) << 3 << 14;
        QTest::newRow("current preset answer") << VelonPacket::logical(3, 4, 0x62, 0, 0) << 3 << 5;
        QTest::newRow("select preset") << VelonPacket::logical(0, 1, 0x65, 0, 0) << 0 << 2;
        QTest::newRow("0x05: no preset") << VelonPacket::logical(3, 0, 0x05, 0, 0) << 3 << 0;
        QTest::newRow("other opcode") << VelonPacket::logical(3, 0, 0x71, 0, 0) << 3 << -1;
        QByteArray bad = VelonPacket::logical(3, 0x32, 0x00, 0, 0);
        bad[7] = char(bad[7] + 1);
        QTest::newRow("wrong checksum") << bad << 3 << -1;
        QTest::newRow("device message") << VelonPacket::physical(0x10, 1, 0x00, 2, 5, 0) << 16 << -1;
    }

    void reports()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, area);
        QFETCH(int, preset);
        const QByteArray relay =
            "RS232:0023:" + VelonPacket::trimmedText(packet).toLatin1() + " D: 13/12/2026 10:00:00 O:Serial";
        const std::optional<PanelPacket::Report> report = PanelPacket::reportFromRelay(relay);
        QCOMPARE(report.has_value(), preset >= 0);
        if (report) {
            QCOMPARE(report->area, area);
            QCOMPARE(report->preset, preset);
        }
        QVERIFY(!PanelPacket::reportFromRelay("OK   :127.0.0.1"));
        QVERIFY(!PanelPacket::reportFromRelay("RS232:0000:"));
    }

    // A daily time fires when the clock passes it, once a day, late ticks and clocks put back
    // included; not at the first look, and not hours late.
    void dailyTime()
    {
        const QTimeZone zone("Europe/London");
        const auto at = [&zone](int day, int h, int m, int s) {
            return QDateTime(QDate(2026, 12, day), QTime(h, m, s), zone);
        };
        DailyTime cleanUp(QTime(23, 0));
        QVERIFY(!cleanUp.check(at(13, 23, 0, 0))); // the first look only notes the time
        QVERIFY(!cleanUp.check(at(13, 23, 0, 1)));
        QVERIFY(!cleanUp.check(at(14, 22, 59, 58))); // a day later, before the time
        QVERIFY(cleanUp.check(at(14, 23, 0, 2)));    // a tick two seconds late
        QVERIFY(!cleanUp.check(at(14, 23, 0, 2)));   // twice in one second
        QVERIFY(!cleanUp.check(at(14, 22, 59, 0)));  // the clock put back
        QVERIFY(!cleanUp.check(at(14, 23, 0, 1)));   // passes again: already done today
        QVERIFY(cleanUp.check(at(15, 23, 0, 0)));    // exactly on time the next day
        QVERIFY(!cleanUp.check(at(16, 22, 0, 0)));
        QVERIFY(!cleanUp.check(at(17, 8, 0, 0))); // asleep over the time: hours late is dropped

        DailyTime midnight(QTime(0, 0));
        QVERIFY(!midnight.check(at(13, 23, 59, 59)));
        QVERIFY(midnight.check(at(14, 0, 0, 1)));
    }
};

QTEST_GUILESS_MAIN(TestPanelPacket)
#include "tst_panelpacket.moc"
