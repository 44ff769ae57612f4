/*
 * Runs the built client as a child process on a simulated bus, inside a temporary site, and checks
 * its effects only through the SQLite files it writes. The test first creates a blank config
 * database and adds names to it. It then points the client's serial port setting at the
 * simulator's device and starts the client. From there it polls the monitor log until start-up,
 * the recalled preset and the shutdown notice each appear. The readers each open their own named
 * connection read-only with a busy timeout, and drop it before returning, so the running client
 * keeps its files to itself.
 */
#include "bussimprocess.h"
#include "configdatabase.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real client on the simulated bus: a wall panel's recall shows up in the monitor log with
// its names, and the client's own shutdown notice comes back to it as its echo.
class TestBusLinkEndToEnd : public QObject
{
    Q_OBJECT

    // Rows of the running client's monitor log that match, read without keeping the file open.
    static int rows(const QString &file, const QString &where, const QVariantList &values)
    {
        // -1 stands for a missing file, a failed open or a failed query, so a polling check keeps
        // waiting instead of matching a count.
        int result = -1;
        {
            // The connection lives in this inner scope so db and q are gone before removeDatabase;
            // removing a named connection still in use draws a Qt warning.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            // With a one-second busy timeout, a read that meets the client's write lock waits
            // briefly instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
            // Until the client has created the log, the result stays -1.
            if (QFileInfo::exists(file) && db.open()) {
                QSqlQuery q(db);
                // where is pasted into the SQL, and values fill its ? placeholders in order, as
                // the preset check below does with hex text and comment.
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE ") + where);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                if (q.exec() && q.next())
                    result = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return result;
    }

    // Counts VersionHistory rows, or gives -1 when the table can't be read; the test waits for 1
    // as the sign that start-up has finished loading names.
    static int versions(const QString &configDb)
    {
        int result = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versions"));
            db.setDatabaseName(configDb);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) && q.next())
                result = q.value(0).toInt();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("versions"));
        return result;
    }

    // Unlike the readers, this opens read-write and must run before the client starts, so start-up
    // loads area 3 as Foyer and its preset 2 as Bright.
    static bool nameSite(const QString &configDb)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
            db.setDatabaseName(configDb);
            QSqlQuery q(db);
            ok = db.open() && q.exec(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (3, 'Foyer')")) &&
                 q.exec(QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (3, 2, 'Bright')"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("names"));
        return ok;
    }

private slots:
    void wallPanelAndShutdownNoticeReachTheMonitorLog()
    {
        const QString program = qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorel");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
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
        // The client's port 1 comes from this settings key, so it has to be written before the
        // client is started.
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
            .setValue(QStringLiteral("Client/SerialPortNames"), bus.devicePath());

        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // VANTOREL_HOME points the client at the temporary site; offscreen lets it run without a
        // display.
        env.insert(QStringLiteral("VANTOREL_HOME"), site.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        client.setProcessEnvironment(env);
        // Merged channels make readAll at the end return stdout and stderr together for the
        // failure message.
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, {});
        QVERIFY(client.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(rows(monitorDb, QStringLiteral("Origin = 'System' AND Comments LIKE 'Initialise Comms%'"), {}) == 1,
                                 20000);
        // Start-up has loaded the names (it records the version that ran later still).
        QTRY_VERIFY_WITH_TIMEOUT(versions(configDb) == 1, 20000);

        // A wall panel recalls preset 2 in area 3.
        QVERIFY(bus.inject(VantorelModule::PresetPacket(3, 2)));
        // The hex text comes from the same packet through trimmedText, so no bytes are written out
        // here; the comment must match with its padding.
        QTRY_VERIFY_WITH_TIMEOUT(
            rows(monitorDb,
                 QStringLiteral("Origin = 'Comms' AND Hexstring = ? AND Comments = ? AND Area = 3 AND Preset = 2 "
                                "AND AreaName = 'Foyer' AND PresetName = 'Bright'"),
                 {VelonPacket::trimmedText(VantorelModule::PresetPacket(3, 2)),
                  QStringLiteral("Set area    Foyer(3)    to preset    Bright(2)   ")}) == 1,
            10000);

        // SIGTERM asks for an orderly shutdown, and the test then requires a normal exit with code
        // 0.
        QCOMPARE(::kill(pid_t(client.processId()), SIGTERM), 0);
        QVERIFY(client.waitForFinished(20000));
        const QByteArray output = client.readAll();
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, output.constData());
        // The client's own shutdown notice, heard back from the bus, is logged as one Comms line
        // before it exits.
        QCOMPARE(rows(monitorDb, QStringLiteral("Origin = 'Comms' AND Comments = ?"),
                      {QStringLiteral("Vantorel Shuts Down! This was me.")}),
                 1);
        // The simulator's own log must also show the frame it took in from the client.
        QVERIFY2(bus.logText().contains(QStringLiteral("in     43 ")), qPrintable(bus.logText()));
    }
};

// A core application is enough here, since the client's window runs in the child process.
QTEST_GUILESS_MAIN(TestBusLinkEndToEnd)
#include "tst_buslink_e2e.moc"
