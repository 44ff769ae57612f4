#include "clock.h"
#include "watchdogmessage.h"
#include "watchdogpeer.h"
#include "watchdogprogram.h"
#include "watchdogserver.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using Kind = WatchDogMessage::Kind;

// The watchdog's socket with hosts that connect to it: each gets an object, Release ends the
// program, a host that vanishes leaves its object watching.
class TestWatchDogServer : public QObject
{
    Q_OBJECT

    // A host on the watchdog's socket that reads the answers.
    struct Host
    {
        QLocalSocket socket;
        QStringList answers;

        explicit Host(const QString &name)
        {
            QObject::connect(&socket, &QLocalSocket::readyRead, [this] {
                while (socket.canReadLine())
                    answers << WatchDogPeer::text(socket.readLine());
            });
            socket.connectToServer(name);
            socket.waitForConnected(2000);
        }
        void send(const WatchDogMessage &m)
        {
            socket.write(m.encode());
            socket.flush();
        }
    };

    QTemporaryDir m_dir;
    QString name() const { return m_dir.filePath(QStringLiteral("wd")); }

    struct Fixture
    {
        WatchDogProgram program;
        WatchDogServer server{&program};
        QSignalSpy warnings{&program, &WatchDogProgram::warningRequested};
        QSignalSpy ended{&program, &WatchDogProgram::ended};
        // The objects' periods and the countdown run on the pinned clock; the sockets are real.
        Fixture()
        {
            Clock::setFake(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
            program.setRestart([](QString *) { return true; });
        }
        ~Fixture() { Clock::clearFake(); }
    };

private slots:
    void answersEveryMethod()
    {
        Fixture f;
        QVERIFY(f.server.listen(name(), nullptr));
        Host host(name());
        host.send({Kind::TimeOut, QStringLiteral("70000")});
        host.send({Kind::SetHostName, QStringLiteral("Vantorel Client 2")});
        host.send({Kind::SetUserWarningTimeout, QStringLiteral("90")});
        host.send(Kind::WatchDogPulse);
        host.send({Kind::TimeOut, QStringLiteral("86400001")});
        host.send({Kind::SetUserWarningTimeout, QStringLiteral("ten")});
        host.socket.write("Reboot\n");
        QTRY_COMPARE(host.answers.size(), 7);
        QCOMPARE(f.server.objectCount(), 1);
        QCOMPARE(host.answers.mid(0, 4), QStringList({"OK TimeOut", "OK SetHostName",
                                                      "OK SetUserWarningTimeout", "OK WatchDogPulse"}));
        QVERIFY(host.answers[4].startsWith(QStringLiteral("ERR TimeOut ")));
        QVERIFY(host.answers[5].startsWith(QStringLiteral("ERR SetUserWarningTimeout ")));
        QVERIFY(host.answers[6].startsWith(QStringLiteral("ERR ? ")));
        QCOMPARE(f.program.HostName, QStringLiteral("Vantorel Client 2"));
        QCOMPARE(f.program.title(), QStringLiteral("WatchDog for Vantorel Client 2"));
        QCOMPARE(f.program.countdown().TimeOut, 60);
    }

    // The orderly release ends the program, also during the countdown, without a restart.
    void releaseEndsWithoutRestart()
    {
        Fixture f;
        QVERIFY(f.server.listen(name(), nullptr));
        Host host(name());
        host.send({Kind::SetUserWarningTimeout, QStringLiteral("1")});
        host.send({Kind::TimeOut, QStringLiteral("20")});
        QTRY_COMPARE(host.answers.size(), 2);
        Clock::advance(20);
        QCOMPARE(f.warnings.count(), 1);
        // As a closing client does: the release and at once the end of the connection.
        host.send(Kind::Release);
        host.socket.disconnectFromServer();
        QTRY_COMPARE(f.ended.count(), 1);
        QTRY_COMPARE(f.server.objectCount(), 0);
        Clock::advance(60000);
        QCOMPARE(f.program.restartRequests(), 0);
    }

    // A host that dies says nothing: its object goes on counting, warns and restarts.
    void aDroppedHostIsTreatedAsHung()
    {
        Fixture f;
        QSignalSpy log(&f.program, &WatchDogProgram::logLine);
        QVERIFY(f.server.listen(name(), nullptr));
        {
            Host host(name());
            host.send({Kind::TimeOut, QStringLiteral("300")});
            QTRY_COMPARE(host.answers.size(), 1);
        }
        QTRY_VERIFY(std::any_of(log.cbegin(), log.cend(), [](const QList<QVariant> &line) {
            return line.at(0).toString().endsWith(QStringLiteral("it goes on watching"));
        }));
        QCOMPARE(f.server.objectCount(), 1);
        Clock::advance(299);
        QCOMPARE(f.warnings.count(), 0);
        Clock::advance(1);
        QCOMPARE(f.warnings.count(), 1);
        Clock::advance(1000);
        QCOMPARE(f.program.restartRequests(), 1);
        QCOMPARE(f.ended.count(), 0);
    }

    // A host that stopped its timer (TimeOut 0) and then vanishes can never be released by
    // anyone: it is released as if it had said Release, and the program ends.
    void aDroppedHostWithItsTimerStoppedIsReleased()
    {
        Fixture f;
        QSignalSpy log(&f.program, &WatchDogProgram::logLine);
        QVERIFY(f.server.listen(name(), nullptr));
        {
            Host host(name());
            host.send({Kind::TimeOut, QStringLiteral("0")});
            QTRY_COMPARE(host.answers, QStringList({"OK TimeOut"}));
        }
        QTRY_COMPARE(f.ended.count(), 1);
        QCOMPARE(f.server.objectCount(), 0);
        QCOMPARE(f.warnings.count(), 0);
        QStringList lines;
        for (const QList<QVariant> &line : log)
            lines << line.at(0).toString();
        QVERIFY2(lines.filter(QStringLiteral("timer stopped")).size() == 1, qPrintable(lines.join('\n')));
    }

    // Two hosts: the release of one leaves the other watched.
    void theLastReleaseEnds()
    {
        Fixture f;
        QVERIFY(f.server.listen(name(), nullptr));
        Host first(name());
        Host second(name());
        first.send(Kind::WatchDogPulse);
        second.send(Kind::WatchDogPulse);
        QTRY_COMPARE(f.server.objectCount(), 2);
        first.send(Kind::Release);
        QTRY_COMPARE(f.server.objectCount(), 1);
        QCOMPARE(f.ended.count(), 0);
        second.send(Kind::CloseMe);
        QTRY_COMPARE(f.ended.count(), 1);
    }

    // A second watchdog leaves the first alone; a socket file nobody answers on is taken over.
    void oneWatchdogPerSocket()
    {
        {
            Fixture f;
            QVERIFY(f.server.listen(name(), nullptr));
            Fixture other;
            QString error;
            QVERIFY(!other.server.listen(name(), &error));
            QVERIFY(error.contains(QStringLiteral("Another watchdog")));
            // Its look created no object: once a host that came after it is answered, the look
            // has been taken in too, and the host's is the one object.
            Host host(name());
            host.send(Kind::WatchDogPulse);
            QTRY_COMPARE(host.answers.size(), 1);
            QCOMPARE(f.server.objectCount(), 1);
            QCOMPARE(f.ended.count(), 0);
        }
        QFile stale(name());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        Fixture f;
        QVERIFY(f.server.listen(name(), nullptr));
        Host host(name());
        QVERIFY(host.socket.state() == QLocalSocket::ConnectedState);
    }

    void nobodyComesTheProgramEnds()
    {
        Fixture f;
        f.server.setIdleLimit(50);
        QVERIFY(f.server.listen(name(), nullptr));
        QTRY_COMPARE(f.ended.count(), 1);
    }

    void anOverlongLineIsRefused()
    {
        Fixture f;
        QVERIFY(f.server.listen(name(), nullptr));
        Host host(name());
        host.socket.write(QByteArray(5000, 'x') + '\n');
        host.send(Kind::WatchDogPulse);
        QTRY_VERIFY(host.answers.contains(QStringLiteral("OK WatchDogPulse")));
        QVERIFY(host.answers.first().startsWith(QStringLiteral("ERR ? message too long")));
    }
};

QTEST_GUILESS_MAIN(TestWatchDogServer)
#include "tst_watchdogserver.moc"
