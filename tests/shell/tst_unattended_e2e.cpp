#include "runningclient.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The real program as an unattended PC runs it: a message box never stops the start-up, and a
// termination request ends the client whatever box is up.
class TestUnattendedEndToEnd : public QObject
{
    Q_OBJECT

    static int versionRows(const QTemporaryDir &site)
    {
        return RunningClient::number(site.filePath(QStringLiteral("master/vantorel.db")),
                                     QStringLiteral("SELECT COUNT(*) FROM VersionHistory"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(RunningClient::programPath()).isExecutable(),
                 qPrintable(RunningClient::programPath()));
        // Port 1 names a USB adapter that is not plugged in.
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(
                QStringLiteral("Client/SerialPortNames"),
                QStringLiteral("/dev/ttyUSB-vantorel-unplugged-%1").arg(QCoreApplication::applicationPid()));
    }

    // The port's box is up, the start-up goes on to its end, and SIGTERM closes the client in
    // order (the shutdown line is in the monitor log, the database connection is let go).
    void unpluggedPortBoxNeitherStopsTheStartNorSigterm()
    {
        QTemporaryDir site;
        QVERIFY(site.isValid());
        RunningClient client(site.path());
        QVERIFY(client.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(versionRows(site) == 1, 30000);
        QVERIFY2(client.output().contains("ttyUSB-vantorel-unplugged"), client.output().constData());
        QVERIFY2(client.terminate(), client.output().constData());
        QCOMPARE(
            RunningClient::number(site.filePath(QStringLiteral("master/monitorlog.db")),
                                  QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Shutdown'")),
            1);
        QVERIFY2(!client.output().contains("still in use"), client.output().constData());
        QVERIFY(!QFileInfo::exists(site.filePath(QStringLiteral("vantorel.lock"))));
    }

    // A second start on the same site shows its refusal and ends on SIGTERM without a click.
    void refusedSecondStartEndsOnSigterm()
    {
        QTemporaryDir site;
        QVERIFY(site.isValid());
        RunningClient first(site.path());
        QTRY_VERIFY_WITH_TIMEOUT(versionRows(site) == 1, 30000);
        RunningClient second(site.path());
        QTRY_VERIFY_WITH_TIMEOUT(second.output().contains("you can not run two sessions"), 20000);
        QVERIFY(second.isRunning()); // the box is up
        QVERIFY2(second.terminateAny(10000), second.output().constData());
        QVERIFY(first.isRunning());
        QVERIFY2(first.terminate(), first.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestUnattendedEndToEnd)
#include "tst_unattended_e2e.moc"
