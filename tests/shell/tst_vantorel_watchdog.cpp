#include "ptypair.h"
#include "runningclient.h"
#include "watchdogpeer.h"

#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The real client with the watchdog switch on: it starts the real watchdog program and pulses
// it, a client that stops is warned about, and the shutdown ends the watchdog without a restart.
// The watchdog's restart command is the recorder.
class TestVantorelWatchDog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_record;

    // Ends a watchdog that a failed test left running.
    struct WatchdogGuard
    {
        ~WatchdogGuard() { WatchDogPeer::closeWatchdog(); }
    };

    // The client on a site of its own, its port 1 a pseudo-terminal.
    struct WatchedClient
    {
        WatchdogGuard guard;
        QTemporaryDir site;
        PtyPair bus;
        bool named = nameBus(bus);
        RunningClient client{site.path()};

        static bool nameBus(const PtyPair &bus)
        {
            QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
                .setValue(QStringLiteral("Client/SerialPortNames"), bus.slavePath());
            return true;
        }
    };

    static bool waitForOutput(RunningClient &client, const QString &text, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!QString::fromUtf8(client.output()).contains(text)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // The watchdog's socket closes: the program has ended (what it writes after the client's end
    // goes to a pipe nobody reads any more).
    static bool watchdogEnds()
    {
        const QDeadlineTimer deadline(5000);
        while (WatchDogPeer(WatchDogMessage::serverName()).connect(100)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        m_record = WatchDogPeer::restartRecorder(m_dir.path());
        QVERIFY(!m_record.isEmpty());
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.setValue(QStringLiteral("Client/useWatchDog"), QStringLiteral("1"));
    }

    void watchedAndReleasedAtShutdown()
    {
        WatchedClient watched;
        RunningClient &client = watched.client;
        QVERIFY(waitForOutput(client, QStringLiteral("watchdog: Host 1: Host name Vantorel"), 30000));
        QVERIFY(waitForOutput(client, QStringLiteral("watchdog: Host 1: First pulse"), 10000));
        const QString output = QString::fromUtf8(client.output());
        QVERIFY2(output.contains(QStringLiteral("watchdog: Host 1: TimeOut 60000 ms")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("watchdog: Host 1: Warning countdown 60 s")),
                 qPrintable(output));

        QVERIFY2(client.terminate(), client.output().constData());
        QVERIFY(watchdogEnds());
        QVERIFY(WatchDogPeer::recorded(m_record).isEmpty());
    }

    // A client that no longer runs is warned about one period after its last pulse; its shutdown
    // during the countdown still ends the watchdog without a restart.
    void aStoppedClientIsWarnedAbout()
    {
        WatchedClient watched;
        RunningClient &client = watched.client;
        QVERIFY(waitForOutput(client, QStringLiteral("watchdog: Host 1: First pulse"), 30000));
        QCOMPARE(::kill(pid_t(client.processId()), SIGSTOP), 0);
        const bool warned = waitForOutput(
            client, QStringLiteral("The host application Vantorel is not responding: restart in 60 s"),
            75000);
        ::kill(pid_t(client.processId()), SIGCONT);
        QVERIFY(warned);
        QVERIFY2(client.terminate(), client.output().constData());
        QVERIFY(watchdogEnds());
        QVERIFY(WatchDogPeer::recorded(m_record).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVantorelWatchDog)
#include "tst_vantorel_watchdog.moc"
