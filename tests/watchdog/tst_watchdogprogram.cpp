#include "watchdogpeer.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using Kind = WatchDogMessage::Kind;

// The longest wait for the program to do a thing: generous, for a loaded machine.
constexpr int WaitMs = 20000;

// The real watchdog program, with the recorder as its restart command and periods of a fraction
// of a second.
class TestWatchDogProgram : public QObject
{
    Q_OBJECT

    struct Watchdog
    {
        QTemporaryDir dir;
        QString record;
        QProcess process;

        Watchdog()
        {
            record = WatchDogPeer::restartRecorder(dir.path());
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/watchdog"), {});
            process.waitForStarted();
        }
        ~Watchdog()
        {
            if (process.state() == QProcess::Running) {
                process.kill(); // the watchdog this test started
                process.waitForFinished();
            }
        }
        bool endsCleanly()
        {
            return process.waitForFinished(WaitMs) && process.exitStatus() == QProcess::NormalExit &&
                   process.exitCode() == 0;
        }
        QString output;
        QString log()
        {
            output += QString::fromUtf8(process.readAll());
            return output;
        }
    };

    // A host that sets a period and a countdown and answers every call.
    static void setUp(WatchDogPeer &host, const QString &period, const QString &warning)
    {
        QVERIFY(host.connect(WaitMs));
        host.send({Kind::TimeOut, period});
        QCOMPARE(host.nextAnswer(), QStringLiteral("OK TimeOut"));
        host.send({Kind::SetHostName, QStringLiteral("Vantorel")});
        QCOMPARE(host.nextAnswer(), QStringLiteral("OK SetHostName"));
        if (!warning.isEmpty()) {
            host.send({Kind::SetUserWarningTimeout, warning});
            QCOMPARE(host.nextAnswer(), QStringLiteral("OK SetUserWarningTimeout"));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            QFileInfo(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/watchdog")).isExecutable());
    }

    // The wiring from the socket to the restart command: pulses are answered; when they stop, the
    // warning, and the recorder after the countdown. (How pulses hold the period off is the
    // engine's, tested on the pinned clock.)
    void pulsesThenSilenceRestarts()
    {
        Watchdog w;
        WatchDogPeer host;
        setUp(host, QStringLiteral("400"), QStringLiteral("1"));
        for (int i = 0; i < 3; ++i) {
            host.send(Kind::WatchDogPulse);
            QCOMPARE(host.nextAnswer(), QStringLiteral("OK WatchDogPulse"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(WatchDogPeer::recorded(w.record), QStringList({"reboot"}), WaitMs);
        // The program notes the request once the command has started: wait for the line itself.
        QTRY_VERIFY_WITH_TIMEOUT(w.log().contains(QStringLiteral("Restart requested")), WaitMs);
        QVERIFY2(w.log().contains(
                     QStringLiteral("The host application Vantorel is not responding: restart in 1 s")),
                 qPrintable(w.log()));
        QVERIFY(WatchDogPeer::closeWatchdog());
        QVERIFY(w.endsCleanly());
    }

    void withoutAWarningLengthTheFirstTickRestarts()
    {
        Watchdog w;
        WatchDogPeer host;
        setUp(host, QStringLiteral("200"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(WatchDogPeer::recorded(w.record).size(), 1, WaitMs);
        QVERIFY(w.log().contains(QStringLiteral("restart in 0 s")));
        host.send(Kind::CloseMe);
        QVERIFY(w.endsCleanly());
    }

    // The release ends the program during the countdown; nothing restarts.
    void releaseEndsWithoutRestart()
    {
        Watchdog w;
        WatchDogPeer host;
        setUp(host, QStringLiteral("100"), QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(w.log().contains(QStringLiteral("not responding")), WaitMs);
        host.send(Kind::Release);
        QVERIFY(w.endsCleanly());
        // The program has ended: its log is whole, and it never started the restart command.
        QVERIFY2(!w.log().contains(QStringLiteral("Restart requested")), qPrintable(w.log()));
        QVERIFY(WatchDogPeer::recorded(w.record).isEmpty());
    }

    // A host killed without its release: the watchdog counts on, warns and restarts.
    void aKilledHostLeadsToTheRestart()
    {
        Watchdog w;
        QProcess host;
        // A host of its own (this program in host mode) sets a short period and is killed.
        host.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-host")});
        QVERIFY(host.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(w.log().contains(QStringLiteral("Host name Vantorel")), WaitMs);
        host.kill(); // the host this test started
        host.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(WatchDogPeer::recorded(w.record).size(), 1, WaitMs);
        QVERIFY(WatchDogPeer::closeWatchdog());
        QVERIFY(w.endsCleanly());
    }

    void aPeriodAbove65535IsTaken()
    {
        Watchdog w;
        WatchDogPeer host;
        setUp(host, QStringLiteral("120000"), QStringLiteral("60"));
        host.send({Kind::TimeOut, QStringLiteral("86400001")});
        QVERIFY(host.nextAnswer().startsWith(QStringLiteral("ERR TimeOut")));
        host.send(Kind::WatchDogPulse);
        QCOMPARE(host.nextAnswer(), QStringLiteral("OK WatchDogPulse"));
        host.send(Kind::Release);
        QVERIFY(w.endsCleanly());
        QVERIFY(WatchDogPeer::recorded(w.record).isEmpty());
    }
};

// "-host": stand in for a client that set a period and then died (the test kills it).
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "-host") {
        WatchDogPeer host;
        if (!host.connect(WaitMs))
            return 1;
        host.send({Kind::TimeOut, QStringLiteral("300")});
        host.send({Kind::SetUserWarningTimeout, QStringLiteral("1")});
        host.send({Kind::SetHostName, QStringLiteral("Vantorel")});
        return app.exec();
    }
    TestWatchDogProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_watchdogprogram.moc"
