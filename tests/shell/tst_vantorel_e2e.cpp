#include "ptypair.h"
#include "singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real program on a temporary site: it starts, keeps a second client of the same site
// out, and ends cleanly on SIGTERM.
class TestVantorelEndToEnd : public QObject
{
    Q_OBJECT

    // Reads one number from a database of the running client without keeping it open.
    static int scalar(const QString &file, const QString &sql)
    {
        int result = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
            if (QFileInfo::exists(file) && db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    result = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return result;
    }

private slots:
    void startsAndEndsCleanly()
    {
        const QString program = qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorel");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QTemporaryDir site;
        QVERIFY(site.isValid());
        const QString configDb = site.filePath(QStringLiteral("master/vantorel.db"));
        const QString monitorDb = site.filePath(QStringLiteral("master/monitorlog.db"));

        // Port 1 of this PC is a pseudo-terminal, not a real serial port (the settings store is the
        // test's own, and the client inherits it).
        PtyPair bus;
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.slavePath());

        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_HOME"), site.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, {});
        QVERIFY(client.waitForStarted());

        // Start-up has recorded the version that ran (one of its last steps).
        QTRY_VERIFY_WITH_TIMEOUT(scalar(configDb, QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) == 1,
                                 20000);
        const QString lockFile = site.filePath(QStringLiteral("vantorel.lock"));
        QVERIFY(QFileInfo::exists(lockFile));
        {
            qputenv("VANTOREL_HOME", site.path().toUtf8());
            SingleInstance second;
            QVERIFY(!second.tryAcquire());
            qunsetenv("VANTOREL_HOME");
        }
        QCOMPARE(client.state(), QProcess::Running);

        QCOMPARE(::kill(pid_t(client.processId()), SIGTERM), 0);
        QVERIFY(client.waitForFinished(20000));
        const QByteArray output = client.readAll();
        QVERIFY2(client.exitStatus() == QProcess::NormalExit, output.constData());
        QVERIFY2(client.exitCode() == 0, output.constData());
        QVERIFY(!QFileInfo::exists(lockFile));

        // With monitor logging on, the run left its start and its shutdown in the monitor log.
        const int logging = scalar(configDb, QStringLiteral("SELECT COUNT(*) FROM Config WHERE enablemonitorlog = 0"));
        if (logging == 0) {
            QCOMPARE(scalar(monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Start'")), 1);
            QCOMPARE(scalar(monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Shutdown'")), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestVantorelEndToEnd)
#include "tst_vantorel_e2e.moc"
