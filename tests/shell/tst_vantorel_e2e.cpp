#include "ptypair.h"
#include "runningclient.h"
#include "singleinstance.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The real program on a temporary site: it starts, keeps a second client of the same site
// out, and ends cleanly on SIGTERM.
class TestVantorelEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void startsAndEndsCleanly()
    {
        QVERIFY2(QFileInfo(RunningClient::programPath()).isExecutable(),
                 qPrintable(RunningClient::programPath()));
        QTemporaryDir site;
        QVERIFY(site.isValid());
        const QString configDb = site.filePath(QStringLiteral("master/vantorel.db"));
        const QString monitorDb = site.filePath(QStringLiteral("master/monitorlog.db"));

        // Port 1 of this PC is a pseudo-terminal, not a real serial port (the settings store is the
        // test's own, and the client inherits it).
        PtyPair bus;
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.slavePath());

        RunningClient client(site.path());
        QVERIFY(client.isRunning());

        // Start-up has recorded the version that ran (one of its last steps).
        QTRY_VERIFY_WITH_TIMEOUT(
            RunningClient::number(configDb, QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) == 1,
            20000);
        const QString lockFile = site.filePath(QStringLiteral("vantorel.lock"));
        QVERIFY(QFileInfo::exists(lockFile));
        {
            qputenv("VANTOREL_HOME", site.path().toUtf8());
            SingleInstance second;
            QVERIFY(!second.tryAcquire());
            qunsetenv("VANTOREL_HOME");
        }
        QVERIFY(client.isRunning());

        // The real second start: its refusal goes to standard error and the program ends by
        // itself, though nobody clicks the box.
        {
            RunningClient second(site.path());
            QTRY_VERIFY_WITH_TIMEOUT(!second.isRunning(), 40000);
            QCOMPARE(second.exitCode(), 1);
            QVERIFY2(second.output().contains(
                         "Vantorel is already running on this computer, you can not run two sessions"),
                     second.output().constData());
        }
        QVERIFY(client.isRunning());

        QVERIFY2(client.terminate(), client.output().constData());
        QVERIFY(!QFileInfo::exists(lockFile));

        // With monitor logging on, the run left its start and its shutdown in the monitor log.
        const int logging = RunningClient::number(
            configDb, QStringLiteral("SELECT COUNT(*) FROM Config WHERE enablemonitorlog = 0"));
        if (logging == 0) {
            QCOMPARE(RunningClient::number(
                         monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Start'")),
                     1);
            QCOMPARE(
                RunningClient::number(
                    monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Shutdown'")),
                1);
            // A new site: created once, nothing reported missing, no history to mark.
            QCOMPARE(RunningClient::number(monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE "
                                                                     "Comments LIKE 'A new site was created in %'")),
                     1);
            QCOMPARE(RunningClient::number(
                         monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Comments LIKE '%missing%' "
                                                   "OR Comments LIKE 'Data above%'")),
                     0);
        }
    }
};

QTEST_GUILESS_MAIN(TestVantorelEndToEnd)
#include "tst_vantorel_e2e.moc"
