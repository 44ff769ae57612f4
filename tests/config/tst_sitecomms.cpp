/*
 * Runs the site comms tool as a separate process against a temporary site directory, one data row
 * at a time. It checks the exit code and a phrase in the combined output. On success it reads back
 * the stored primary and secondary hosts from the Comms table, and the local address from the
 * settings file. On refusal it checks that neither the database nor the settings file was created.
 */
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// vantorel-sitecomms, the scripted Comms page: it takes what the page takes and refuses what the
// page refuses, with the reason and a non-zero exit, writing nothing.
class TestSiteComms : public QObject
{
    Q_OBJECT

private slots:
    void checksLikeTheCommsPage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("localIp");

        // A good pair of servers: exit 0, network mode, and both hosts stored.
        QTest::newRow("both servers") << QStringList{"--primary", "127.86.0.1", "--secondary", "127.86.0.2"}
                                      << 0 << "network mode, primary server 127.86.0.1, secondary 127.86.0.2"
                                      << "127.86.0.1"
                                      << "127.86.0.2"
                                      << "";
        // Leading zeros in the server address are dropped per part before storing, and the same
        // normalised form appears in the output.
        QTest::newRow("leading zeros stored as the page stores them")
            << QStringList{"--primary", "010.0.0.5"} << 0 << "primary server 10.0.0.5"
            << "10.0.0.5"
            << ""
            << "";
        // A host name is refused with the same invalid-IP message as a malformed number, naming
        // the option that failed.
        QTest::newRow("a computer name") << QStringList{"--primary", "myserver"} << 1
                                         << "--primary myserver: You have entered an invalid IP number"
                                         << ""
                                         << ""
                                         << "";
        // A last part of 255 is refused as a server address.
        QTest::newRow("a broadcast address")
            << QStringList{"--primary", "127.86.0.255"} << 1
            << "--primary 127.86.0.255: You have entered an invalid IP number"
            << ""
            << ""
            << "";
        // A good primary does not save a bad secondary: the whole run is refused and nothing is
        // written.
        QTest::newRow("a bad secondary") << QStringList{"--primary", "127.86.0.1", "--secondary", "0.1.2.3"}
                                         << 1 << "--secondary 0.1.2.3: You have entered an invalid IP number"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("no primary") << QStringList{"--secondary", "127.86.0.2"} << 1
                                    << "--primary is required"
                                    << ""
                                    << ""
                                    << "";
        // The local address is normalised per part as well (e.g. "086" becomes 86 and "09" becomes
        // 9), while the server address stays as given.
        QTest::newRow("a local address with leading zeros")
            << QStringList{"--primary", "127.86.0.1", "--local-ip", "127.086.0.09"} << 0
            << "primary server 127.86.0.1"
            << "127.86.0.1"
            << ""
            << "127.86.0.9";
        // The client reports an address this PC does not have and binds to its own instead.
        QTest::newRow("another PC's local address")
            << QStringList{"--primary", "127.86.0.1", "--local-ip", "10.9.9.9"} << 0
            << "primary server 127.86.0.1"
            << "127.86.0.1"
            << ""
            << "10.9.9.9";
        // Local addresses are checked only for IPv4 form, with their own message, unlike the
        // server checks.
        QTest::newRow("a local address that is a word")
            << QStringList{"--primary", "127.86.0.1", "--local-ip", "banana"} << 1
            << "--local-ip banana: not an IPv4 address"
            << ""
            << ""
            << "";
        QTest::newRow("a local address with five parts")
            << QStringList{"--primary", "127.86.0.1", "--local-ip", "10.9.9.9.9"} << 1
            << "--local-ip 10.9.9.9.9: not an IPv4 address"
            << ""
            << ""
            << "";
        QTest::newRow("a local address beyond 255")
            << QStringList{"--primary", "127.86.0.1", "--local-ip", "10.9.9.256"} << 1
            << "--local-ip 10.9.9.256: not an IPv4 address"
            << ""
            << ""
            << "";
    }

    void checksLikeTheCommsPage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QString, localIp);

        // Each row gets its own empty site, so a refused row cannot see files from an earlier one.
        QTemporaryDir site;
        QVERIFY(site.isValid());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both the site home and the XDG config home point into the temporary directory. QSettings
        // on Unix then writes under config/, the path read back below.
        env.insert(QStringLiteral("VANTOREL_HOME"), site.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), site.filePath(QStringLiteral("config")));
        tool.setProcessEnvironment(env);
        tool.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorel-sitecomms"), arguments);
        // A tool that does not finish within 30 seconds fails the row with the process error.
        QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
        // stdout and stderr are joined so the expected phrase may appear on either stream.
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        // The phrase only has to be contained in the output, not equal to it.
        QVERIFY2(output.contains(said), qPrintable(output));

        const QString file = site.filePath(QStringLiteral("master/vantorel.db"));
        const QString store = site.filePath(QStringLiteral("config/Vantorel/Vantorel.conf"));
        if (exitCode != 0) {
            // Refused before anything was written.
            QVERIFY(!QFile::exists(file));
            QVERIFY(!QFile::exists(store));
            return;
        }
        // The local address key is read from the INI file; a key that was never written reads as
        // an empty string, matching rows without --local-ip.
        QCOMPARE(
            QSettings(store, QSettings::IniFormat).value(QStringLiteral("Client/VTTCPIPLocalIP")).toString(),
            localIp);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery row(db);
            QVERIFY(row.exec(QStringLiteral("SELECT useTCP, hostname, secondaryhostname FROM Comms")));
            QVERIFY(row.next());
            // useTCP is 1 in every accepted row, and only the first Comms row is checked.
            QCOMPARE(row.value(0).toInt(), 1);
            QCOMPARE(row.value(1).toString(), primary);
            QCOMPARE(row.value(2).toString(), secondary);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
};

// QTEST_GUILESS_MAIN creates a core application only; this test shows no widgets.
QTEST_GUILESS_MAIN(TestSiteComms)
#include "tst_sitecomms.moc"
