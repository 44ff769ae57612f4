#include "bussimprocess.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

namespace {
const QString ServerIp = TestAddress::loopback(0, 1);
const QString ClientIp = TestAddress::loopback(0, 2);
const QString BroadcastIp = TestAddress::loopback(0, 200);

// Starts the program offscreen on the settings store under configHome.
void startServer(QProcess &server, const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorelserver"), {});
}
} // namespace

// The real vantorelserver program, started offscreen on a settings store of its own with the bus
// simulator as its bus, serving a client on loopback, then stopped by its process id.
class TestVantorelServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void servesClientOnLoopback();
    void headlessWithoutItsDeviceServesAndStops();
    void oversizedSettingsAreNotRead();

private:
    struct Run
    {
        qint64 peakKb = 0; // the program's highest resident memory
        qint64 endMs = -1; // from SIGTERM to its end; -1 when it did not end
        QByteArray errors; // its standard error
    };
    // Starts the program offscreen on a settings file with the given [Comms] lines, waits until
    // its start-up has written what was expected on standard error, stops it with SIGTERM and
    // notes its memory throughout.
    static void runAndStop(const QString &commsLines, const QList<QByteArray> &expected, Run *run);
};

void TestVantorelServerProgram::servesClientOnLoopback()
{
    {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress(ServerIp), 1000) && probe.error() == QAbstractSocket::SocketAccessError)
            QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    }
    BusSimProcess bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.errorText()));
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Vantorel")));
    const QString settingsFile = config.filePath(QStringLiteral("Vantorel/VantorelServer.conf"));
    {
        // Written by hand, in the spellings a person might use: keys are read regardless of case.
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[comms]\nbaud=9600\nparity=none\nDataBits=8\nstopbits=1\ncomport=%1\n"
                               "localip=%2\nbroadcastaddress=%3\nusbdelay=25\n[servertype]\nprimary=True\n"
                               "[Releaserate]\ntime=90\n")
                    .arg(bus.devicePath(), ServerIp, BroadcastIp)
                    .toUtf8());
    }

    const QString program = qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorelserver");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startServer(server, config.path());
    QVERIFY(server.waitForStarted(5000));

    UdpPeer client(ClientIp);
    UdpPeer broadcast(BroadcastIp);
    QVERIFY(client.isBound() && broadcast.isBound());

    // Poll as a client does until the server answers.
    const QByteArray poll = "POLL: HOSTNAME:e2eENDHOSTNAME  HOSTIP:" + ClientIp.toLatin1() + "ENDHOSTIP";
    QTimer poller;
    connect(&poller, &QTimer::timeout, this, [&] { client.send(poll, ServerIp); });
    poller.start(200);
    client.send(poll, ServerIp);
    QVERIFY(client.waitForPrefix("OK   :" + ServerIp.toLatin1(), 15000));
    poller.stop();
    QVERIFY(client.waitForPrefix("VelonVoltageOK"));
    client.take();

    // A packet of the client reaches the building, its echo comes back as a relay.
    const QByteArray mine = VelonPacket::logical(5, 2, VelonPacket::SelectPreset, 0, 0);
    client.send("RS232:" + mine + "ENDRS232  HOSTNAME:e2eENDHOSTNAME", ServerIp);
    QVERIFY(client.waitForPrefix("RS232:0023:" + VelonPacket::trimmedText(mine).toLatin1() + " D: "));
    QCOMPARE(bus.command(QStringLiteral("preset 5")), QStringLiteral("OK 3"));

    // A wall panel recalls preset 13 in area 5; the server's table answers the status request.
    QVERIFY(bus.inject(*VelonPacket::bytesFromText(QStringLiteral("1C 05 00 0A 00 01 FF D5"))));
    QVERIFY(client.waitForPrefix("RS232:0023:1C 05 00 0A 00 01 FF D5 D: "));
    for (const QByteArray &d : client.take()) {
        if (d.startsWith("RS232:0023:"))
            QVERIFY2(d.endsWith(" O:Network") || d.endsWith(" O:Comms:"), d.constData());
    }
    client.send("Area Preset Status Request", ServerIp);
    QVERIFY(broadcast.waitForPrefix("AREA:005 IS IN PRESET:013"));
    QCOMPARE(broadcast.take(), QList<QByteArray>{"AREA:005 IS IN PRESET:013"});

    client.send("COMMAND:REQUESTVANTOSERVERVERSION ENDCOMMAND" + ClientIp.toLatin1() + "ENDHOSTIP", ServerIp);
    QVERIFY(client.waitForPrefix("VANTOSERVERVERSION:MAJOR:6 MINOR:500 BUILD:50"));

    // Stopped by its pid, it closes as for the system's shutdown and keeps its release rate.
    server.terminate();
    QVERIFY(server.waitForFinished(15000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QFile stored(settingsFile);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    QVERIFY2(text.contains("time=90"), text.constData());
}

void TestVantorelServerProgram::headlessWithoutItsDeviceServesAndStops()
{
    const QString serverIp = TestAddress::loopback(0, 11);
    const QString clientIp = TestAddress::loopback(0, 12);
    {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress(serverIp), 1000) && probe.error() == QAbstractSocket::SocketAccessError)
            QSKIP("binding UDP port 1000 needs root or CAP_NET_BIND_SERVICE");
    }
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Vantorel")));
    const QString missing = config.filePath(QStringLiteral("no-such-adapter"));
    {
        QFile f(config.filePath(QStringLiteral("Vantorel/VantorelServer.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            QStringLiteral("[Comms]\nBaud=9600\nParity=none\nDatabits=8\nStopBits=1\nComPort=%1\nLocalIP=%2\n"
                           "BroadcastAddress=%2\n")
                .arg(missing, serverIp)
                .toUtf8());
    }
    QProcess server;
    startServer(server, config.path());
    QVERIFY(server.waitForStarted(5000));

    // No box waits for anyone: the server answers polls at once.
    UdpPeer client(clientIp);
    QVERIFY(client.isBound());
    const QByteArray poll = "POLL: HOSTNAME:headlessENDHOSTNAME";
    QTimer poller;
    connect(&poller, &QTimer::timeout, this, [&] { client.send(poll, serverIp); });
    poller.start(200);
    QVERIFY(client.waitForPrefix("OK   :" + serverIp.toLatin1(), 15000));
    poller.stop();

    // The error is on standard error, one line with its time, for the journal.
    QByteArray errors;
    const QByteArray expected = "ERROR *** Serial port " + missing.toLocal8Bit() + " not opened";
    QTRY_VERIFY2_WITH_TIMEOUT((errors += server.readAllStandardError()).contains(expected),
                              errors.constData(), 5000);

    server.terminate();
    QVERIFY(server.waitForFinished(15000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

void TestVantorelServerProgram::runAndStop(const QString &commsLines, const QList<QByteArray> &expected,
                                           Run *out)
{
    Run &run = *out;
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Vantorel")));
    QFile f(config.filePath(QStringLiteral("Vantorel/VantorelServer.conf")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[Comms]\nBaud=9600\nParity=none\nDatabits=8\nStopBits=1\n" + commsLines + "\n").toUtf8());
    f.close();

    QProcess server;
    startServer(server, config.path());
    QVERIFY(server.waitForStarted(5000));
    // The high-water mark of its resident memory, read until it has gone.
    const QString status = QStringLiteral("/proc/%1/status").arg(server.processId());
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                run.peakKb = std::max(run.peakKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
        }
    });
    sampler.start(20);

    auto sawAll = [&] {
        run.errors += server.readAllStandardError();
        return std::all_of(expected.begin(), expected.end(),
                           [&](const QByteArray &e) { return run.errors.contains(e); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(sawAll(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(run.peakKb > 0, 5000);

    QElapsedTimer stopped;
    stopped.start();
    server.terminate();
    QSignalSpy finished(&server, &QProcess::finished);
    if (finished.wait(30000) || !finished.isEmpty())
        run.endMs = stopped.elapsed();
    else
        server.kill();
    server.waitForFinished(5000);
    run.errors += server.readAllStandardError();
}

void TestVantorelServerProgram::oversizedSettingsAreNotRead()
{
    // A port and an address of 100,000 characters each, as a damaged or mistyped file may hold.
    const QString serverIp = TestAddress::loopback(0, 21);
    Run normal;
    runAndStop(QStringLiteral("ComPort=/dev/no-such-port\nLocalIP=%1").arg(serverIp),
               {"ERROR *** Serial port /dev/no-such-port not opened"}, &normal);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(normal.endMs >= 0, normal.errors.constData());

    const QString huge(100000, QLatin1Char('9'));
    Run oversized;
    runAndStop(QStringLiteral("ComPort=%1\nLocalIP=%1").arg(huge), {"ERROR *** Serial port "}, &oversized);
    QVERIFY(!QTest::currentTestFailed());
    // About the memory of a normal start, and it ends as promptly.
    QVERIFY2(
        oversized.peakKb < normal.peakKb + 64 * 1024,
        qPrintable(
            QStringLiteral("peak %1 kB, a normal start's %2 kB").arg(oversized.peakKb).arg(normal.peakKb)));
    QVERIFY2(oversized.endMs >= 0 && oversized.endMs < normal.endMs + 5000,
             qPrintable(QStringLiteral("ended %1 ms after SIGTERM, a normal start %2 ms")
                            .arg(oversized.endMs)
                            .arg(normal.endMs)));
    // Each value is one row, though the start reads it several times, and none quotes it.
    QCOMPARE(oversized.errors.count("Setting Comms/ComPort in "), 1);
    QCOMPARE(oversized.errors.count("Setting Comms/LocalIP in "), 1);
    QVERIFY(oversized.errors.contains("not read: 100000 characters long, at most 1024 are taken"));
    QVERIFY2(!oversized.errors.contains(huge.left(2000).toLatin1()), "a refused value was quoted");
}

QTEST_GUILESS_MAIN(TestVantorelServerProgram)
#include "tst_vantorelserverprogram.moc"
