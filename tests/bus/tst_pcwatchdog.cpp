#include "pcwatchdog.h"
#include "watchdogmessage.h"
#include "watchdogpeer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Kind = WatchDogMessage::Kind;

// The client's side of the PC watchdog against a stand-in watchdog on a local socket of the test.
class TestPcWatchDog : public QObject
{
    Q_OBJECT

    // A watchdog that keeps what it hears and answers as it is told.
    struct FakeWatchDog
    {
        QLocalServer server;
        QLocalSocket *host = nullptr;
        int connections = 0;
        QStringList heard;

        explicit FakeWatchDog(const QString &name)
        {
            QLocalServer::removeServer(name);
            server.listen(name);
            QObject::connect(&server, &QLocalServer::newConnection, [this] {
                host = server.nextPendingConnection();
                ++connections;
                QObject::connect(host, &QLocalSocket::readyRead, [this] {
                    while (host->canReadLine())
                        heard << WatchDogPeer::text(host->readLine());
                });
            });
        }
    };

    QTemporaryDir m_dir;

    struct Fixture
    {
        PcWatchDog watchdog;
        QSignalSpy lines{&watchdog, &PcWatchDog::monitorEvent};
        explicit Fixture(const QString &name)
        {
            watchdog.setServerName(name);
            watchdog.setProgram(QStringLiteral("/nonexistent/watchdog"));
            watchdog.setStartLimit(300);
        }
        QString lastLine() const { return lines.isEmpty() ? QString() : lines.last().at(1).toString(); }
    };

private slots:
    void switchedOffNothingRuns()
    {
        FakeWatchDog fake(m_dir.filePath(QStringLiteral("off")));
        Fixture f(m_dir.filePath(QStringLiteral("off")));
        QCOMPARE(f.watchdog.WatchDogRefresh.interval(), 25000);
        f.watchdog.start(false);
        QVERIFY(!f.watchdog.WatchDogRefresh.isActive());
        QVERIFY(!f.watchdog.exists());
        // A marker connection of the test's own: once the fake has taken it in, anything the
        // client had begun would have arrived before it.
        QLocalSocket marker;
        marker.connectToServer(m_dir.filePath(QStringLiteral("off")));
        QTRY_VERIFY(fake.host);
        QCOMPARE(fake.connections, 1);
        QCOMPARE(f.lines.count(), 0);
    }

    // The object is set up as the client's start-up does, pulsed every two seconds and released.
    void setUpPulsedAndReleased()
    {
        const QString name = m_dir.filePath(QStringLiteral("on"));
        FakeWatchDog fake(name);
        Fixture f(name);
        f.watchdog.start(true);
        QVERIFY(f.watchdog.exists());
        QVERIFY(f.watchdog.WatchDogRefresh.isActive());
        QCOMPARE(f.watchdog.WatchDogRefresh.interval(), 2000);
        f.watchdog.WatchDogRefresh_Timer();
        QTRY_COMPARE(fake.heard, QStringList({"TimeOut 60000", "SetHostName Vantorel",
                                              "SetUserWarningTimeout 60", "WatchDogPulse"}));
        // A failed method is told in the monitor.
        fake.host->write(
            WatchDogMessage::error(QStringLiteral("TimeOut"), QStringLiteral("out of range")).encode());
        QTRY_COMPARE(f.lines.count(), 1);
        QCOMPARE(f.lines.last().at(0).toString(), QStringLiteral("Warning **"));
        QCOMPARE(f.lastLine(), QStringLiteral("WatchDog: TimeOut failed: out of range"));

        f.watchdog.release();
        QTRY_COMPARE(fake.heard.last(), QStringLiteral("Release"));
        QVERIFY(!f.watchdog.WatchDogRefresh.isActive());
        QTRY_COMPARE(fake.host->state(), QLocalSocket::UnconnectedState);
        QCOMPARE(f.lines.count(), 1);
    }

    // A watchdog that has gone (cancelled, crashed): one warning, and no more pulses.
    void aWatchdogThatIsGoneIsToldOnce()
    {
        const QString name = m_dir.filePath(QStringLiteral("gone"));
        FakeWatchDog fake(name);
        Fixture f(name);
        f.watchdog.start(true);
        QTRY_VERIFY(fake.host);
        fake.host->disconnectFromServer();
        QTRY_COMPARE(f.lines.count(), 1);
        QCOMPARE(f.lines.last().at(0).toString(), QStringLiteral("Warning **"));
        QVERIFY(f.lastLine().startsWith(QStringLiteral("The WatchDog has ended")));
        QVERIFY(!f.watchdog.WatchDogRefresh.isActive());
        QVERIFY(!f.watchdog.exists());
        f.watchdog.WatchDogRefresh_Timer();
        f.watchdog.release();
        // Nothing is left to answer: whatever the calls queued has run once the queue is empty.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(f.lines.count(), 1);
    }

    void aWatchdogThatCannotStartIsTold_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/nonexistent/watchdog"
                                 << "could not be started";
        QTest::newRow("never answers") << "/bin/true"
                                       << "did not answer";
    }

    void aWatchdogThatCannotStartIsTold()
    {
        QFETCH(QString, program);
        QFETCH(QString, reason);
        Fixture f(m_dir.filePath(QStringLiteral("none")));
        f.watchdog.setProgram(program);
        f.watchdog.start(true);
        QCOMPARE(f.lines.count(), 1);
        QVERIFY2(f.lastLine().startsWith(QStringLiteral("The WatchDog could not be started")),
                 qPrintable(f.lastLine()));
        QVERIFY2(f.lastLine().contains(reason), qPrintable(f.lastLine()));
        QVERIFY(!f.watchdog.WatchDogRefresh.isActive());
        QVERIFY(!f.watchdog.exists());
    }
};

QTEST_GUILESS_MAIN(TestPcWatchDog)
#include "tst_pcwatchdog.moc"
