#include "ptypair.h"
#include "runningclient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The real client on a settings file written by hand: it reads what the person wrote, quoted
// or not, and leaves every line it has no reason to change exactly as it was written.
class TestHandWrittenSettings : public QObject
{
    Q_OBJECT

    // The lines of a file without those that set one of keys.
    static QList<QByteArray> linesBesides(const QByteArray &file, const QList<QByteArray> &keys)
    {
        QList<QByteArray> kept;
        for (const QByteArray &line : file.split('\n')) {
            bool program = false;
            for (const QByteArray &key : keys)
                program = program || line.startsWith(key + '=');
            if (!program)
                kept << line;
        }
        return kept;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void clientLeavesTheLinesItDidNotChange()
    {
        QTemporaryDir site;
        QTemporaryDir config;
        QVERIFY(site.isValid() && config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); // the client inherits it
        PtyPair bus;
        QVERIFY(bus.isValid());

        const QByteArray written = "; Settings of the front desk PC, kept by hand\n"
                                   "[Client]\n"
                                   "SerialPortNames=\"" +
                                   bus.slavePath().toUtf8() +
                                   ", /dev/ttyUSB9\"\n"
                                   "SMSAllowedNumbers=+447700900001, +44 7700 900002\n"
                                   "useWatchDog=maybe\n"
                                   "EnableSMS=2\n"
                                   "LockPlanview=yes\n"
                                   "VantorelTop=1500   ; below the clock\n"
                                   "\n"
                                   "[Spreadsheet]\n"
                                   "; the office PC's Calc\n"
                                   "Connect=socket,host=127.0.0.5,port=2002;urp;\n"
                                   "Document=\"/srv/sheets/rooms, east.ods\"\n"
                                   "\n"
                                   "[Mail]\n"
                                   "Server=smtp.example.org\n"
                                   "TlsMode=starttls        ; starttls (default), tls or none\n";
        const QString path = config.filePath(QStringLiteral("Vantorel/Vantorel.conf"));
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Vantorel"))));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(written), written.size());
        }

        RunningClient client(site.path());
        QVERIFY(client.isRunning());
        // The first of the two ports in quotes is the bus: the client opens it.
        QTRY_VERIFY2_WITH_TIMEOUT(bus.isSlaveOpen(), client.output().constData(), 30000);
        const QString configDb = site.filePath(QStringLiteral("master/vantorel.db"));
        QTRY_VERIFY_WITH_TIMEOUT(
            RunningClient::number(configDb, QStringLiteral("SELECT COUNT(*) FROM VersionHistory")) == 1,
            30000);
        // Something heard on the bus: the client keeps it as the last message in, a line of its own.
        QVERIFY(bus.writeMaster(QByteArray::fromHex("5a0102030405060708")));
        QTRY_VERIFY_WITH_TIMEOUT(contents(path).contains("\nLastMessageIn="), 20000);
        QVERIFY2(client.terminate(), client.output().constData());

        // What the client keeps of its own may change; every other line reads as it was written.
        const QByteArray after = contents(path);
        const QList<QByteArray> own{"VantorelTop", "VantorelLeft", "VantorelWindowState", "LastMessageIn"};
        QCOMPARE(linesBesides(after, own), linesBesides(written, own));
        const QList<QByteArray> clientSection = after.mid(0, after.indexOf("[Spreadsheet]")).split('\n');
        QVERIFY2(std::any_of(clientSection.begin(), clientSection.end(),
                             [](const QByteArray &line) { return line.startsWith("LastMessageIn="); }),
                 after.constData());

        // The switches that are none were reported, and the reports are stored in the monitor log.
        const QString monitorDb = site.filePath(QStringLiteral("master/monitorlog.db"));
        QCOMPARE(RunningClient::number(
                     monitorDb, QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE Origin = 'Warning **' "
                                               "AND Comments LIKE 'The setting Client/%is not a switch%'")),
                 3);
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(TestHandWrittenSettings)
#include "tst_handwrittensettings_e2e.moc"
