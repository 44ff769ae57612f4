/*
 * Runs the energy path once against a live simulated bus. ConfigSite and BusSimProcess come up
 * first, and the client is pointed at the bus through QSettings. The configuration database then
 * gets one lamp fitting on area 3 channel 2 and the energy-usage switch, all before the window
 * loads. The test injects a preset, polls the monitor log for a level row, builds the report for
 * today and checks the stored load. Teardown closes the window and the configuration database and
 * clears the settings.
 */
#include "bussimprocess.h"
#include "clock.h"
#include "configdatabase.h"
#include "configsite.h"
#include "energyreport.h"
#include "messageboxrecorder.h"
#include "monitorlogdatabase.h"
#include "sqlitedatabase.h"
#include "vantorel.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTest>

// The whole way to an energy report: with energy reporting on, a preset recalled on the simulated
// bus makes the client ask the levels of the area's lamp channels; the answers reach the monitor
// log, and the report turns them into loads.
class TestEnergyEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void presetToReport()
    {
        ConfigSite site;
        QVERIFY2(site.isReady(), qPrintable(site.error()));
        BusSimProcess bus;
        QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.devicePath());
        {
            // The block ends db before the window is created, so the three writes are made through
            // their own connection and are finished before Form_Load runs.
            SqliteDatabase db(ConfigDatabase::path(), SqliteDatabase::Mode::ReadWrite);
            QSqlQuery query(db.db());
            QVERIFY(query.exec(
                QStringLiteral("INSERT INTO LampFittings (LampFitting_ID, LampDescription, RatedWattage) "
                               "VALUES (1, 'T8 58', 58)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO LampFittingsonChannel (Area, Channel, Number, "
                                              "LampFitting_ID) VALUES (3, 2, 4, 1)")));
            QVERIFY(query.exec(QStringLiteral("UPDATE Config SET enableenergyusage = 1")));
        }
        MessageBoxRecorder boxes;
        Vantorel window;
        QCOMPARE(window.Form_Load(), Vantorel::LoadResult::Loaded);

        QVERIFY(bus.inject(VantorelModule::PresetPacket(3, 2)));
        const auto levelRows = [] {
            SqliteDatabase log(MonitorLogDatabase::path(), SqliteDatabase::Mode::ReadOnly);
            QSqlQuery query(log.db());
            query.exec(QStringLiteral("SELECT ChannelLevel FROM EventLog WHERE Area = 3 AND Channel = 2 AND "
                                      "ChannelLevel IS NOT NULL"));
            QList<int> levels;
            while (query.next())
                levels << query.value(0).toInt();
            return levels;
        };
        // Polls the lambda for up to 15 seconds until a level row for area 3 channel 2 exists; the
        // lambda reopens the log read-only on each try.
        QTRY_VERIFY_WITH_TIMEOUT(!levelRows().isEmpty(), 15000);
        // Takes the newest matching row, since the query does not limit the result to one level
        // answer.
        const int level = levelRows().last();
        QCOMPARE(level, VelonPacket::levelPercent(128)); // preset 2 of the simulated building

        std::atomic<bool> cancel = false;
        const EnergyReport::Outcome outcome =
            EnergyReport::build(EnergyReport::sitePaths(), Clock::today(), Clock::today(), cancel);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        SqliteDatabase energy(EnergyReport::sitePaths().energy, SqliteDatabase::Mode::ReadOnly);
        QSqlQuery query(energy.db());
        QVERIFY(
            query.exec(QStringLiteral("SELECT PowerUsage FROM EnergyUsage WHERE Area = 3 AND Channel = 2")));
        QVERIFY(query.next());
        // The expected load is four 58 W lamps at the logged percentage: a level of 50 would give
        // 50 * 4 * 58 / 100.0 = 116 W.
        QCOMPARE(query.value(0).toDouble(), level * 4 * 58 / 100.0);

        window.closeFor(ShutdownSequence::CloseReason::ProgramCode);
        ConfigDatabase::close();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }
};

QTEST_MAIN(TestEnergyEndToEnd)
#include "tst_energye2e.moc"
