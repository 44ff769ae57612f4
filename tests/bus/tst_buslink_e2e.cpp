#include "bussimprocess.h"
#include "configdatabase.h"
#include "runningclient.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The real client on the simulated bus: a wall panel's recall shows up in the monitor log with
// its names, and the client's own shutdown notice comes back to it as its echo.
class TestBusLinkEndToEnd : public QObject
{
    Q_OBJECT

    static bool nameSite(const QString &configDb)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
            db.setDatabaseName(configDb);
            QSqlQuery q(db);
            ok = db.open() &&
                 q.exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Foyer')")) &&
                 q.exec(QStringLiteral(
                     "INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (3, 2, 'Bright')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
        return ok;
    }

private slots:
    void wallPanelAndShutdownNoticeReachTheMonitorLog()
    {
        QVERIFY2(QFileInfo(RunningClient::programPath()).isExecutable(),
                 qPrintable(RunningClient::programPath()));
        BusSimProcess bus;
        QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));

        // A site whose area 3 and its preset 2 have names, and whose port 1 is the simulated bus.
        QTemporaryDir site;
        QVERIFY(QDir().mkpath(site.filePath(QStringLiteral("master"))));
        const QString configDb = site.filePath(QStringLiteral("master/vantorel.db"));
        const QString monitorDb = site.filePath(QStringLiteral("master/monitorlog.db"));
        QString error;
        QVERIFY2(ConfigDatabase::createBlank(configDb, &error), qPrintable(error));
        QVERIFY(nameSite(configDb));
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.devicePath());

        RunningClient client(site.path());
        QVERIFY(client.isRunning());
        const QString opened =
            QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'System' AND Comments = ?");
        QTRY_VERIFY_WITH_TIMEOUT(
            RunningClient::number(monitorDb, opened, {QStringLiteral("Initialise Comms 9600,n,8,1 COM:1")}) ==
                1,
            20000);
        // Start-up has loaded the names (it records the version that ran later still).
        QTRY_VERIFY_WITH_TIMEOUT(
            RunningClient::number(configDb, QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) == 1,
            20000);

        // A wall panel recalls preset 2 in area 3.
        const QByteArray recall = VantorelModule::PresetPacket(3, 2);
        QVERIFY(bus.inject(recall));
        const QString decoded =
            QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Comms' AND Hexstring = ? AND "
                           "Comments = ? AND Area = 3 "
                           "AND Preset = 2 AND AreaName = 'Foyer' AND PresetName = 'Bright'");
        QTRY_VERIFY_WITH_TIMEOUT(
            RunningClient::number(monitorDb, decoded,
                                  {VelonPacket::trimmedText(recall),
                                   QStringLiteral("Set area    Foyer(3)    to preset    Bright(2)   ")}) == 1,
            10000);

        QVERIFY2(client.terminate(), client.output().constData());
        QCOMPARE(RunningClient::number(
                     monitorDb,
                     QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Comms' AND Comments = ?"),
                     {QStringLiteral("Vantorel Shuts Down! This was me.")}),
                 1);
        QVERIFY2(bus.logText().contains(QStringLiteral("in     43 ")), qPrintable(bus.logText()));
    }
};

QTEST_GUILESS_MAIN(TestBusLinkEndToEnd)
#include "tst_buslink_e2e.moc"
