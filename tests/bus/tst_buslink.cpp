#include "arearightsfile.h"
#include "buslink.h"
#include "bussimprocess.h"
#include "datetext.h"
#include "directcontrol.h"
#include "inboxline.h"
#include "messageboxrecorder.h"
#include "namedsite.h"
#include "ptypair.h"
#include "serialbusport.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/ioctl.h>

namespace {
QByteArray device(int code, int box, int opcode)
{
    return VelonPacket::physical(quint8(code), quint8(box), quint8(opcode), 0, 0, 0);
}

QString textOf(const QByteArray &packet)
{
    return VelonPacket::trimmedText(packet);
}

QString framed(const QString &name, int number)
{
    return QStringLiteral("   %1(%2)   ").arg(name).arg(number);
}
} // namespace

// The bus link against the simulated bus, through the real serial path: the echo that confirms
// a packet and its faults, the decoded lines with names, the outbox rules, the area rights, the
// USB-adapter mode and the ways opening the port fails.
class TestBusLink : public QObject
{
    Q_OBJECT

    // A bus link wired as the client wires it, with the monitor lines kept and the waits short.
    struct Harness
    {
        BusLink link;
        QList<MonitorLine> lines;
        QList<int> waits;
        int beeps = 0;

        Harness()
        {
            link.setMonitorSink([this](const MonitorLine &line) { lines << line; });
            link.setCriticalMessage([](const QString &text) { MessageBox::critical(text); });
            link.setWait([this](int ms) {
                waits << ms;
                QCoreApplication::processEvents();
            });
            link.setLetEventsRun([] { QCoreApplication::processEvents(); });
            link.setBeep([this] { ++beeps; });
            link.names().GetAreaPresetNames();
        }

        QStringList heard() const // packet texts of the decoded lines, in order
        {
            QStringList out;
            for (const MonitorLine &line : lines)
                if (line.origin == InboxLine::OriginComms)
                    out << line.hexstring;
            return out;
        }
        const MonitorLine *find(const QString &origin, const QString &comment) const
        {
            for (const MonitorLine &line : lines)
                if (line.origin == origin && line.comments == comment)
                    return &line;
            return nullptr;
        }
        int attempts() const { return int(waits.count(200)); }

        // Release ticks by hand, each once the bus has echoed the head written by the last one:
        // the line as a link served in time sees it, so every packet is written once however
        // slowly this process or the simulator runs. False when an echo never came.
        bool releaseAll()
        {
            SerialPortLink &serial = link.serial();
            serial.setTicksByHand(true);
            while (!serial.outbox().isEmpty()) {
                const int waiting = serial.outbox().size();
                serial.tickByHand();
                if (!QTest::qWaitFor([&] { return serial.outbox().size() < waiting; }, 20000))
                    return false;
            }
            return true;
        }
    };

    std::unique_ptr<NamedSite> m_site;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<BusSimProcess> m_bus;
    std::unique_ptr<Harness> m_h;

    SerialSettings settings(int releaseRateMs = 80) const
    {
        SerialSettings s;
        s.comPort = m_bus->devicePath();
        s.releaseRateMs = releaseRateMs;
        s.maxEchoWrites = 3;
        return s;
    }

    // How often the bus heard these bytes from the port.
    int writes(const QByteArray &packet) const
    {
        return int(m_bus->logText().count(QStringLiteral("in     ") + textOf(packet)));
    }

    bool open(const SerialSettings &s)
    {
        m_h->link.GetCommsMethod(s);
        return m_h->link.serial().isOpen();
    }

    // The link on a line whose far end the test plays itself.
    bool openOn(const PtyPair &pty)
    {
        SerialSettings s = settings();
        s.comPort = pty.slavePath();
        return open(s);
    }

private slots:
    void initTestCase() { DateText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void init()
    {
        m_site = std::make_unique<NamedSite>();
        QVERIFY2(m_site->isReady(), qPrintable(m_site->error()));
        m_boxes = std::make_unique<MessageBoxRecorder>();
        m_bus = std::make_unique<BusSimProcess>();
        QVERIFY2(m_bus->isRunning(), qPrintable(m_bus->errorText()));
        m_h = std::make_unique<Harness>();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && m_bus)
            qWarning().noquote() << "simulator log:\n" << m_bus->logText();
        m_h.reset();
        m_bus.reset();
        m_boxes.reset();
        m_site.reset();
    }

    void recallIsConfirmedDecodedAndNamed()
    {
        QVERIFY(open(settings()));
        m_h->link.serial().setTicksByHand(true);
        QCOMPARE(m_h->lines.first().origin, QStringLiteral("System"));
        QCOMPARE(m_h->lines.first().comments,
                 QStringLiteral("Initialise Comms 9600,n,8,1 COM:") + m_bus->devicePath());
        QCOMPARE(m_h->attempts(), 1);

        const DirectControl control([this](const QByteArray &p) { m_h->link.sendRS232(p); });
        const QByteArray recall = VantorelModule::PresetPacket(3, 2);
        control.GoAreaPreset(3, 2);
        QVERIFY(m_h->releaseAll());
        QTRY_COMPARE(m_h->link.state().AreaPreset(3), 2);
        const MonitorLine *line = m_h->find(QStringLiteral("Comms"), "Set area " + framed("Foyer", 3) +
                                                                         " to preset " + framed("Bright", 2));
        QVERIFY(line);
        QCOMPARE(line->hexstring, textOf(recall));
        QCOMPARE(line->area, QStringLiteral("3"));
        QCOMPARE(line->preset, QStringLiteral("2"));
        QCOMPARE(writes(recall), 1);
        QCOMPARE(m_bus->command(QStringLiteral("preset 3")), QStringLiteral("OK 2"));

        // The area answers a question with its preset; the last packet heard reaches the settings
        // store within a second.
        control.AskforCurrentPreset(3);
        QVERIFY(m_h->releaseAll());
        const QString answer = "area " + framed("Foyer", 3) + " is in preset " + framed("Bright", 2);
        QTRY_VERIFY(m_h->find(QStringLiteral("Comms"), answer));
        const QByteArray report = VelonPacket::logical(3, 1, VelonPacket::CurrentPresetReport, 0, 0);
        const auto lastMessageIn = [] {
            return QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
                .value(QStringLiteral("Client/LastMessageIn"))
                .toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(lastMessageIn(), VelonPacket::text(report), 20000);
        const QByteArray ask = VelonPacket::logical(3, 0, VelonPacket::AskCurrentPreset, 0, 0);
        QCOMPARE(m_h->heard(), (QStringList{textOf(recall), textOf(ask), textOf(report)}));
    }

    void echoFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("heard");
        const QByteArray p = VantorelModule::PresetPacket(4, 3);
        QByteArray corrupt = p;
        corrupt[7] = char(~corrupt.at(7));
        QTest::newRow("split echo is put together") << "split 20" << 1 << true << QStringList{textOf(p)};
        QTest::newRow("merged echoes are cut apart")
            << "merge" << 2 << true << QStringList{textOf(p), textOf(p)};
        QTest::newRow("missing echo gives the packet up") << "noecho" << 3 << false << QStringList{};
        QTest::newRow("corrupt echo confirms nothing")
            << "badchecksum" << 3 << false << QStringList(3, textOf(corrupt));
    }

    void echoFaults()
    {
        QFETCH(QString, fault);
        QFETCH(int, written);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, heard);
        QVERIFY(open(settings(100)));
        QVERIFY(m_bus->command(QStringLiteral("fault ") + fault).startsWith(QLatin1String("OK")));
        const QByteArray p = VantorelModule::PresetPacket(4, 3);
        m_h->link.sendRS232(p);
        QTRY_VERIFY_WITH_TIMEOUT(m_h->link.serial().outbox().isEmpty(), 10000);
        QTRY_COMPARE(m_h->heard(), heard);
        QCOMPARE(writes(p), written);
        const QString givenUp =
            QStringLiteral("The bus did not echo %1 after 3 writes: the packet is dropped").arg(textOf(p));
        QCOMPARE(m_h->find(QStringLiteral("ERROR ***"), givenUp) != nullptr, !confirmed);
        QCOMPARE(m_h->link.state().AreaPreset(4), confirmed ? 3 : 0);

        // The outbox moves on: the next packet goes out and is confirmed once the line is sound.
        QVERIFY(m_bus->command(QStringLiteral("fault none")).startsWith(QLatin1String("OK")));
        const QByteArray next = VantorelModule::PresetPacket(4, 4);
        m_h->link.sendRS232(next);
        QTRY_COMPARE(m_h->link.state().AreaPreset(4), 4);
        QTRY_VERIFY(m_h->link.serial().outbox().isEmpty());
        QCOMPARE(writes(next), 1);
    }

    void overflowDropsTheOldest()
    {
        QVERIFY(open(settings(2000))); // the first pump tick finds all of them queued
        QList<QByteArray> sent;
        for (int n = 0; n < 501; ++n)
            sent << VelonPacket::logical(quint8(1 + n % 255), quint8(n / 255), VelonPacket::SetChannel, 1, 0);
        int left = -1;
        QByteArray head;
        m_h->link.setCriticalMessage([&](const QString &text) {
            left = m_h->link.serial().outbox().size();
            head = m_h->link.serial().outbox().head();
            MessageBox::critical(text);
        });
        for (const QByteArray &p : std::as_const(sent))
            m_h->link.sendRS232(p);
        QCOMPARE(m_h->link.serial().outbox().size(), 501);
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts(), QStringList{BusLink::OverflowMessage}, 10000);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Critical);
        QCOMPARE(left, 251);
        QCOMPARE(head, sent.at(250));
        QVERIFY(m_h->find(QStringLiteral("ERROR ***"),
                          QStringLiteral("250 packets waiting for the bus were deleted: ") +
                              BusLink::OverflowMessage));
        QTRY_COMPARE(writes(sent.at(250)), 1); // the new head goes out in the same tick
        QCOMPARE(writes(sent.at(0)), 0);
    }

    void blockedAreaIsRefusedButDeviceMessagesGo()
    {
        QVERIFY(ConfigSite::writeAreaRights({5}));
        AreaRightsFile rights;
        rights.load();
        m_h->link.setAreaBlocked([&rights](int area) { return rights.AreaBlocked(area); });
        QVERIFY(open(settings()));

        const DirectControl control([this](const QByteArray &p) { m_h->link.sendRS232(p); });
        control.GoAreaPreset(5, 2);
        control.AskforCurrentPreset(5);
        const QByteArray versionRequest = device(5, 1, VelonPacket::VersionRequest); // device code 5
        m_h->link.sendRS232(versionRequest);
        control.GoAreaPreset(6, 2);
        QVERIFY(m_h->releaseAll());
        QTRY_COMPARE(m_h->link.state().AreaPreset(6), 2);
        QTRY_VERIFY(m_h->find(QStringLiteral("Comms"), QStringLiteral("Box 1 version request")));

        QCOMPARE(writes(VantorelModule::PresetPacket(5, 2)), 0);
        QCOMPARE(writes(versionRequest), 1);
        QCOMPARE(m_bus->command(QStringLiteral("preset 5")), QStringLiteral("OK 1"));
        QCOMPARE(m_h->link.state().AreaPreset(5), 0);
        int refusals = 0;
        for (const MonitorLine &line : std::as_const(m_h->lines)) {
            if (line.origin != QLatin1String("Warning **"))
                continue;
            ++refusals;
            QCOMPARE(line.comments, BusLink::NoPermissionComment);
            QCOMPARE(line.hexstring, QString());
            QCOMPARE(line.area, QStringLiteral(" 5"));
            QCOMPARE(line.preset, QStringLiteral("96"));
        }
        QCOMPARE(refusals, 2);
        QVERIFY(m_boxes->shown().isEmpty());
    }

    // The head is written again only once its echo can no longer be on its way. The pump is
    // ticked by hand: once to write the head, once more while its echo is on its way (read in
    // part, or waiting for the USB delay), which must not write it again.
    void echoIsWaitedFor_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<int>("usbDelay");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("packet");
        const QByteArray p = VantorelModule::PresetPacket(2, 3);
        QTest::newRow("USB delay longer than the release rate") << true << 1000 << "none" << p;
        QTest::newRow("direct port: echo halves 120 ms apart") << false << 0 << "split 120" << p;
        QTest::newRow("own shutdown notice") << false << 0 << "none" << QByteArray("C090530");
    }

    void echoIsWaitedFor()
    {
        QFETCH(bool, usb);
        QFETCH(int, usbDelay);
        QFETCH(QString, fault);
        QFETCH(QByteArray, packet);
        SerialSettings s = settings(80);
        s.usbAdapter = usb;
        s.usbDelayMs = usbDelay;
        QVERIFY(open(s));
        SerialPortLink &serial = m_h->link.serial();
        serial.setTicksByHand(true);
        QVERIFY(m_bus->command(QStringLiteral("fault ") + fault).startsWith(QLatin1String("OK")));
        for (int k = 1; k <= 3; ++k) {
            m_h->link.sendRS232(packet);
            serial.tickByHand();
            QCOMPARE(serial.outbox().headWrites(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(serial.heldBytes() > 0 || serial.port().bytesAvailable() > 0 ||
                                         serial.outbox().isEmpty(),
                                     20000);
            serial.tickByHand();
            QVERIFY(serial.outbox().isEmpty() || serial.outbox().headWrites() == 1);
            QTRY_COMPARE_WITH_TIMEOUT(m_h->heard().count(textOf(packet)), k, 20000);
            QVERIFY(serial.outbox().isEmpty());
            QCOMPARE(writes(packet), k);
        }
        QVERIFY(!m_h->find(QStringLiteral("ERROR ***"),
                           QStringLiteral("The bus did not echo %1 after 3 writes: the "
                                          "packet is dropped")
                               .arg(textOf(packet))));
    }

    void usbAdapterReadsOnceTheLineIsQuiet_data()
    {
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QStringList>("firstHeard");
        QTest::addColumn<bool>("confirmed");
        const QString p = textOf(VantorelModule::PresetPacket(2, 3));
        QTest::newRow("USB adapter: one packet") << true << QStringList{p} << true;
        // A begun packet is completed by the bytes that follow it, however long the pause.
        QTest::newRow("direct port: halves 150 ms apart") << false << QStringList{p} << true;
    }

    void usbAdapterReadsOnceTheLineIsQuiet()
    {
        QFETCH(bool, usb);
        QFETCH(QStringList, firstHeard);
        QFETCH(bool, confirmed);
        // The echo comes in two halves 150 ms apart: longer than the quiet interval of a direct
        // port, shorter than the USB delay and than the silence that gives a begun packet up.
        SerialSettings s = settings(600);
        s.usbAdapter = usb;
        s.usbDelayMs = 250;
        s.maxEchoWrites = 2;
        QVERIFY(open(s));
        QVERIFY(m_bus->command(QStringLiteral("fault split 150")).startsWith(QLatin1String("OK")));
        const QByteArray p = VantorelModule::PresetPacket(2, 3);
        QElapsedTimer sinceSent;
        sinceSent.start();
        m_h->link.sendRS232(p);
        QTRY_VERIFY_WITH_TIMEOUT(m_h->heard().size() >= firstHeard.size(), 5000);
        QCOMPARE(m_h->heard().mid(0, firstHeard.size()), firstHeard);
        if (usb)
            QVERIFY2(sinceSent.elapsed() >= 250, qPrintable(QString::number(sinceSent.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(m_h->link.serial().outbox().isEmpty(), 5000);
        QCOMPARE(writes(p), confirmed ? 1 : 2);
        QTRY_COMPARE(m_h->link.state().AreaPreset(2), confirmed ? 3 : 0);
    }

    void portInUseIsTriedFiveTimes()
    {
        QSerialPort holder(m_bus->devicePath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        QVERIFY(!open(settings()));
        QCOMPARE(m_h->attempts(), BusLink::OpenAttempts);
        QCOMPARE(m_h->beeps, BusLink::OpenAttempts - 1);
        QCOMPARE(m_boxes->texts().size(), 1);
        // The device and the system's reason follow the message.
        QVERIFY2(m_boxes->texts().first().startsWith(BusLink::InUseMessage + "\r\n\r\n" +
                                                     m_bus->devicePath() + ": "),
                 qPrintable(m_boxes->texts().first()));
        QVERIFY(m_boxes->texts().first().size() > (BusLink::InUseMessage + m_bus->devicePath()).size() + 8);
        QCOMPARE(m_boxes->shown().first().icon, QMessageBox::Critical);
        QCOMPARE(m_h->lines.last().origin, QStringLiteral("ERROR ***"));
        QVERIFY2(m_h->lines.last().comments.contains(m_bus->devicePath()),
                 qPrintable(m_h->lines.last().comments));

        // Applied again once the other program let go, the port opens.
        holder.close();
        QVERIFY(open(settings()));
        QCOMPARE(m_boxes->shown().size(), 1);
    }

    void portThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("message"); // "" = the error-number message, then the device and why
        const QString missing = QStringLiteral(": the device does not exist");
        QTest::newRow("missing device")
            << "/nonexistent/ttyX" << QStringList{} << "none"
            << "There is some problem with that port number /nonexistent/ttyX\r\n\r\n"
               "/nonexistent/ttyX" +
                   missing;
        QTest::newRow("number whose named device is missing")
            << "2" << QStringList{"ttyS0", "/nonexistent/ttyY"} << "none"
            << "There is some problem with that port number 2\r\n\r\n/nonexistent/ttyY" + missing;
        QTest::newRow("settings the port cannot take") << "sim" << QStringList{} << "x"
                                                       << "";
    }

    void portThatCannotBeOpened()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, names);
        QFETCH(QString, parity);
        QFETCH(QString, message);
        SerialSettings s = settings();
        s.comPort = port == QLatin1String("sim") ? m_bus->devicePath() : port;
        s.portNames = names;
        s.parity = parity;
        QVERIFY(!open(s));
        QCOMPARE(m_h->attempts(), 1);
        QCOMPARE(m_h->beeps, 0);
        QCOMPARE(m_boxes->shown().size(), 1);
        const QString shown = m_boxes->texts().first();
        if (message.isEmpty()) {
            QVERIFY2(shown.startsWith(QLatin1String("There has been an error ")) &&
                         shown.contains(QLatin1String(" during getting comms method\r\n\r\n") + s.comPort +
                                        QLatin1String(": the settings 9600,x,8,1 are not a serial port's")),
                     qPrintable(shown));
        } else {
            QCOMPARE(shown, message);
        }
        QCOMPARE(m_h->lines.last().origin, QStringLiteral("ERROR ***"));

        // Packets wait in the outbox of a closed port; nothing is given up.
        QSignalSpy ticks(&m_h->link.serial(), &SerialPortLink::outboxLengthShown);
        m_h->link.sendRS232(VantorelModule::PresetPacket(1, 2));
        QTRY_VERIFY(ticks.count() > s.maxEchoWrites + 1);
        QCOMPARE(m_h->link.serial().outbox().size(), 1);
    }

    // The far end goes away (the simulator ends, an adapter is pulled) and comes back as another
    // device behind the same link: the port is closed at once and said so, opened again by its
    // link, and a packet that waited for it too long is dropped with a count, not sent late.
    void lostPortIsOpenedAgainByItsLink()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("bus-by-id"));
        auto first = std::make_unique<PtyPair>();
        QVERIFY(QFile::link(first->slavePath(), link));
        SerialSettings s = settings();
        s.comPort = link;
        SerialBusPort &port = m_h->link.serial().port();
        port.setReopenInterval(100);
        port.setStaleAfter(0); // every packet queued before a try is too old by then
        QVERIFY(open(s));
        const auto count = [this](const QString &origin, const QString &start) {
            return std::count_if(m_h->lines.cbegin(), m_h->lines.cend(), [&](const MonitorLine &l) {
                return l.origin == origin && l.comments.startsWith(start);
            });
        };

        // The link goes with its device, as a by-id link does when the adapter is pulled. Left
        // behind, it would name the next pseudo-terminal the system hands out under that
        // number, perhaps another test's, which the port would then open.
        QVERIFY(QFile::remove(link));
        first.reset();
        QTRY_VERIFY(!port.isOpen());
        QTRY_COMPARE(count(QStringLiteral("ERROR ***"), QStringLiteral("Serial port %1 (").arg(link)), 1);
        m_h->link.sendRS232(VantorelModule::PresetPacket(1, 2));

        auto second = std::make_unique<PtyPair>();
        QVERIFY(QFile::link(second->slavePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(port.isOpen(), 5000);
        const QString device = QFileInfo(second->slavePath()).canonicalFilePath();
        QCOMPARE(port.devicePath(), device);
        QCOMPARE(count(QStringLiteral("System"),
                       QStringLiteral("Serial port %1 open again (%2)").arg(link, device)),
                 1);
        QCOMPARE(count(QStringLiteral("ERROR ***"),
                       QStringLiteral("1 packet that waited more than 0 s for serial port %1").arg(link)),
                 1);
        // One line said the port was lost, however often it was tried.
        QCOMPARE(count(QStringLiteral("ERROR ***"), QStringLiteral("Serial port %1 (").arg(link)), 1);
        QVERIFY(m_h->link.serial().outbox().isEmpty());

        // The bus is heard again, and packets reach it.
        QByteArray burst;
        for (int area = 1; area <= 20; ++area)
            burst += VantorelModule::PresetPacket(area, 1);
        QVERIFY(second->writeMaster(burst));
        QTRY_COMPARE(m_h->heard().size(), 20);
        const QByteArray p = VantorelModule::PresetPacket(3, 4);
        m_h->link.sendRS232(p);
        QVERIFY(second->waitForMasterData(p.size()));
        QCOMPARE(second->masterData(), p); // the stale packet never went out
    }

    // While nothing waits for its echo, a busy line is read a few packets at a time, as each read
    // wakes the client; every packet is still heard, in order.
    void busyLineIsReadAFewPacketsAtATime()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        QVERIFY(openOn(pty));
        QSignalSpy reads(&m_h->link.serial().port(), &SerialBusPort::readyRead);
        constexpr int Packets = 100;
        QStringList expected;
        int sent = 0;
        QTimer line; // a packet every 8 ms: the bus at its full rate
        line.setInterval(8);
        line.setTimerType(Qt::PreciseTimer);
        connect(&line, &QTimer::timeout, this, [&] {
            if (sent == Packets)
                return;
            const QByteArray p = VantorelModule::PresetPacket(sent % 20 + 1, sent % 4 + 1);
            expected << textOf(p);
            QVERIFY(pty.writeMaster(p));
            ++sent;
        });
        QElapsedTimer elapsed;
        elapsed.start();
        line.start();
        QTRY_VERIFY_WITH_TIMEOUT(sent == Packets, 30000);
        line.stop();
        const qint64 ms = elapsed.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->heard().size(), Packets, 5000);
        QStringList heard;
        for (const QString &text : m_h->heard())
            heard << text.trimmed();
        QCOMPARE(heard, expected);
        QVERIFY2(reads.count() <= ms / 20 + 2,
                 qPrintable(QStringLiteral("%1 reads in %2 ms").arg(reads.count()).arg(ms)));
    }

    // The pace serves a line at its own rate, not a burst: a read that took in little rests, a
    // read that took in a burst is followed at once by the next; every packet is heard, in order.
    void burstIsReadOnAtOnceWhileATrickleRests()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        QVERIFY(openOn(pty));
        SerialPortLink &serial = m_h->link.serial();
        SerialBusPort &port = serial.port();
        struct Read
        {
            qsizetype bytes;
            bool rests;
        };
        QList<Read> reads;
        qsizetype handedOn = 0;
        qsizetype held = 0;
        connect(&serial, &SerialPortLink::chunkReceived, this,
                [&](const QByteArray &chunk, const QString &) { handedOn += chunk.size(); });
        // Told after the link has read and paced.
        connect(&port, &SerialBusPort::readyRead, this, [&] {
            reads << Read{handedOn + serial.heldBytes() - held, port.isResting()};
            handedOn = 0;
            held = serial.heldBytes();
        });
        QStringList expected;
        auto packetsFrom = [&](int first, int count) {
            QByteArray bytes;
            for (int n = first; n < first + count; ++n) {
                bytes += VantorelModule::PresetPacket(n % 250 + 1, n / 250 + 1);
                expected << textOf(bytes.right(VelonPacket::Size));
            }
            return bytes;
        };
        auto heardAll = [&] {
            if (!QTest::qWaitFor([&] { return m_h->heard().size() == expected.size(); }, 20000))
                return false;
            QStringList heard;
            for (const QString &text : m_h->heard())
                heard << text.trimmed();
            return heard == expected;
        };

        // A trickle: each packet alone; every read rests.
        for (int n = 0; n < 3; ++n) {
            QVERIFY(pty.writeMaster(packetsFrom(n, 1)));
            QVERIFY(heardAll());
        }
        QVERIFY(!reads.isEmpty());
        for (const Read &read : std::as_const(reads))
            QVERIFY2(read.rests, qPrintable(QStringLiteral("a read of %1 bytes did not rest").arg(read.bytes)));

        // A burst, all at once: each read that took in a burst leaves the port listening.
        reads.clear();
        QVERIFY(pty.writeMaster(packetsFrom(3, 1000)));
        QVERIFY(heardAll());
        int bursts = 0;
        for (const Read &read : std::as_const(reads)) {
            if (read.bytes < SerialBusPort::BurstReadBytes)
                continue;
            ++bursts;
            QVERIFY2(!read.rests, qPrintable(QStringLiteral("a read of %1 bytes rested").arg(read.bytes)));
        }
        QVERIFY(bursts > 0);
    }

    // The shared port's rest: bytes that come while it rests stay in the device and wake nobody;
    // one resume hands every one on, in order, also when the one byte the port took in during the
    // rest is all there is, and the port stays well.
    // A timer's tick may resume with resumeReadingNow(): everything is handed on before it returns.
    void restingPortKeepsTheLineUntilResumed_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("byTick");
        QTest::newRow("a busy line") << 100 << false;
        QTest::newRow("one byte") << 1 << false;
        QTest::newRow("a busy line, resumed by a tick") << 100 << true;
        QTest::newRow("one byte, resumed by a tick") << 1 << true;
    }

    void restingPortKeepsTheLineUntilResumed()
    {
        QFETCH(int, bytes);
        QFETCH(bool, byTick);
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialBusPort port;
        QCOMPARE(port.open(pty.slavePath(), QStringLiteral("9600,n,8,1")).error, SerialBusPort::OpenError::None);
        QSignalSpy lost(&port, &SerialBusPort::lost);
        QByteArray received;
        int wakes = 0;
        // As the client's link does: every read is followed by a rest.
        connect(&port, &SerialBusPort::readyRead, this, [&] {
            ++wakes;
            received += port.readAll();
            port.restReading();
        });
        port.restReading();
        QVERIFY(port.isResting());
        QByteArray line;
        for (int i = 0; i < bytes; ++i)
            line += char(i);
        QVERIFY(pty.writeMaster(line));
        const int fd = int(port.serialPort()->handle());
        auto inDevice = [fd] {
            int waiting = 0;
            return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
        };
        QTRY_VERIFY(port.bytesAvailable() == 1 && inDevice() == bytes - 1);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(port.bytesAvailable(), 1);
        QCOMPARE(inDevice(), bytes - 1);
        QCOMPARE(wakes, 0);

        if (byTick) {
            QByteArray receivedInTick;
            bool ticked = false;
            QTimer::singleShot(0, this, [&] {
                port.resumeReadingNow();
                receivedInTick = received;
                ticked = true;
            });
            QTRY_VERIFY(ticked);
            QCOMPARE(receivedInTick, line);
        } else {
            port.resumeReading();
            QVERIFY(!port.isResting());
        }
        // One resume hands on the held byte and all behind it: a reader told of the held byte
        // alone would get a byte a resume.
        QTRY_COMPARE(received, line);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(wakes, 1);
        QCOMPARE(lost.count(), 0);
        QVERIFY(port.isOpen());
    }

    void customCodesAndChannelLevels()
    {
        QVERIFY(open(settings()));
        m_h->link.SendCustomCode(QStringLiteral("1c 01 32 00 00 00 ff 00"));
        m_h->link.SendCustomCode(QStringLiteral("1C 01 320 00"));
        m_h->link.SendChannelAtLevel(3, 0, 180, 1);
        QVERIFY(m_h->releaseAll());
        const QString level =
            "Set Area " + framed("Foyer", 3) + " Channel " + framed("Downlights", 1) + " to 29%";
        QTRY_VERIFY(m_h->find(QStringLiteral("Comms"), level));
        QCOMPARE(m_h->heard(), (QStringList{QStringLiteral("1C 01 32 00 00 00 FF B2"),
                                            QStringLiteral("1C 03 00 72 B4 01 FF ") +
                                                textOf(VelonPacket::logical(3, 0, 0x72, 180, 1)).right(2)}));
        QVERIFY(m_h->find(QStringLiteral("ERROR ***"),
                          QStringLiteral("Custom code not sent: \"1C 01 320 00\" is not a packet text")));
        QCOMPARE(m_h->link.state().ChannelLevel(3, 1), 180);
        QCOMPARE(m_bus->command(QStringLiteral("level 3 1")), QStringLiteral("OK 180"));
    }
};

QTEST_MAIN(TestBusLink)
#include "tst_buslink.moc"
