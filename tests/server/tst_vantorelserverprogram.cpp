#include "bussimprocess.h"
#include "testaddress.h"
#include "udppeer.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {
const QString ServerIp = TestAddress::loopback(0, 1);
const QString ClientIp = TestAddress::loopback(0, 2);
const QString BroadcastIp = TestAddress::loopback(0, 200);
} // namespace

// The real vantorelserver program, started offscreen on a settings store of its own with the bus
// simulator as its bus, serving a client on loopback, then stopped by its process id.
class TestVantorelServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void servesClientOnLoopback();
    void headlessWithoutItsDeviceServesAndStops();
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, {});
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    server.start(qEnvironmentVariable("VANTOREL_BIN_DIR") + QStringLiteral("/vantorelserver"), {});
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

QTEST_GUILESS_MAIN(TestVantorelServerProgram)
#include "tst_vantorelserverprogram.moc"
