#include "configdatabase.h"
#include "ptypair.h"
#include "runningclient.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// vantorel-demosite on a site folder of the test's own: what it writes, where it says it wrote,
// and the arguments and folders it refuses without writing anything.
class TestDemoSite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QString &site, const QStringList &arguments)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_HOME"), site);
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorel-demosite"), arguments);
        Run result;
        if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = program.exitCode();
        result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(program.readAllStandardError());
        return result;
    }

    static int macroCount(const QString &site)
    {
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            db.setDatabaseName(site + QStringLiteral("/master/vantorel.db"));
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM Macros")) && query.next())
                count = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return count;
    }

private slots:
    // Nothing it does not know is taken as a request to write; --help only prints.
    void argumentsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("--help") << QStringList{"--help"} << 0;
        QTest::newRow("unknown option") << QStringList{"--site"} << 2;
        QTest::newRow("a folder name") << QStringList{"build/demo"} << 2;
        QTest::newRow("unknown beside --force") << QStringList{"--force", "-x"} << 2;
    }

    void argumentsWriteNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const QString site = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const Run r = run(site, arguments);
        QCOMPARE(r.exitCode, exitCode);
        // The usage to standard output when asked for, else with the reason to standard error.
        const QString &text = exitCode == 0 ? r.out : r.err;
        QVERIFY2(text.contains(QStringLiteral("usage: vantorel-demosite [--force]")), qPrintable(r.out + r.err));
        if (exitCode != 0)
            QVERIFY(text.startsWith(QStringLiteral("vantorel-demosite: unknown argument \"") + arguments.last()));
        QVERIFY2(!QFileInfo::exists(site), qPrintable(site));
    }

    // A new folder gets the building and the program says where; a folder that holds a site is
    // refused unless --force, and with it a site that has macros keeps them as they are.
    void writesOnlyANewSite()
    {
        const QString site = m_dir.filePath(QStringLiteral("site"));
        Run r = run(site, {});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("written to the site folder ") + site), qPrintable(r.out + r.err));
        const int macros = macroCount(site);
        QVERIFY(macros > 0);

        r = run(site, {});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(site + QStringLiteral(" already holds a site; nothing written")), qPrintable(r.err));
        r = run(site, {QStringLiteral("--force")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("already holds macros; left as it is")), qPrintable(r.out + r.err));
        QCOMPARE(macroCount(site), macros);

        // A site without macros yet (as the client makes a new one) takes the building with --force.
        const QString blank = m_dir.filePath(QStringLiteral("blank"));
        QVERIFY(QDir().mkpath(blank + QStringLiteral("/master")));
        QString error;
        QVERIFY2(ConfigDatabase::createBlank(blank + QStringLiteral("/master/vantorel.db"), &error), qPrintable(error));
        QCOMPARE(run(blank, {}).exitCode, 1);
        QCOMPARE(macroCount(blank), 0);
        QCOMPARE(run(blank, {QStringLiteral("--force")}).exitCode, 0);
        QCOMPARE(macroCount(blank), macros);
    }

    // A newcomer's first demo run: the building, then the real client's first start. The site is
    // new: one "System" line says the monitor log was created, and no warning says it was missing.
    void firstClientStartOnTheDemoIsANewSite()
    {
        const QString site = m_dir.filePath(QStringLiteral("first"));
        QCOMPARE(run(site, {}).exitCode, 0);

        // Port 1 of this PC is a pseudo-terminal of the test's own, not a real serial port.
        PtyPair bus;
        QVERIFY(bus.isValid());
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.slavePath());
        const QString configDb = site + QStringLiteral("/master/vantorel.db");
        const QString monitorDb = site + QStringLiteral("/master/monitorlog.db");
        {
            RunningClient client(site);
            QVERIFY(client.isRunning());
            // Start-up has recorded the version that ran (one of its last steps).
            QTRY_VERIFY_WITH_TIMEOUT(
                RunningClient::number(configDb, QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) == 1, 30000);
            QVERIFY2(client.terminate(), client.output().constData());
        }
        QCOMPARE(RunningClient::number(monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = "
                                                                 "'System' AND Comments LIKE 'A new site was "
                                                                 "created in %master/monitorlog.db is a new%'")),
                 1);
        QCOMPARE(RunningClient::number(monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Comments LIKE "
                                                                 "'%missing%' OR Comments LIKE '%master/%.db%' "
                                                                 "AND Origin <> 'System'")),
                 0);
        QCOMPARE(macroCount(site), 4); // the building itself is as it was written
    }
};

QTEST_GUILESS_MAIN(TestDemoSite)
#include "tst_demosite.moc"
