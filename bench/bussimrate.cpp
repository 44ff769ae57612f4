// How many packets a second the bus simulator carries: a port at 9600 baud writes a burst of
// packets at once, as a busy client's outbox would, and counts the echoes as they come back.
// Prints the rate over several rounds (median and spread) as a share of the line's own rate
// (120 packets a second at 9600 baud, 8N1).

#include "benchrounds.h"
#include "bussimprocess.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <cstdio>

namespace {

// Seconds from the first echo to the last of a burst, -1 when not all came back in time.
double echoBurst(QSerialPort &port, int packets)
{
    QByteArray burst;
    for (int n = 0; n < packets; ++n)
        burst += VantorelModule::PresetPacket(1 + n % 8, 1 + n % 4);
    qint64 received = 0;
    QElapsedTimer clock;
    qint64 firstNs = -1;
    qint64 lastNs = -1;
    QEventLoop loop;
    const auto reading = QObject::connect(&port, &QSerialPort::readyRead, [&] {
        received += port.readAll().size();
        const qint64 now = clock.nsecsElapsed();
        if (firstNs < 0)
            firstNs = now;
        lastNs = now;
        if (received >= burst.size())
            loop.quit();
    });
    clock.start();
    port.write(burst);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(reading);
    if (received < burst.size() || lastNs <= firstNs)
        return -1;
    // The first echo starts the clock: the rest of the burst took the time between.
    return (lastNs - firstNs) / 1e9 * packets / (packets - 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    BusSimProcess bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "the bus simulator did not start: %s\n", qPrintable(bus.errorText()));
        return 1;
    }
    QSerialPort port(bus.devicePath());
    if (!port.open(QIODevice::ReadWrite) || !port.setBaudRate(9600) ||
        !port.setDataBits(QSerialPort::Data8) || !port.setParity(QSerialPort::NoParity) ||
        !port.setStopBits(QSerialPort::OneStop)) {
        std::fprintf(stderr, "the simulator's port did not open: %s\n", qPrintable(port.errorString()));
        return 1;
    }

    constexpr int Rounds = 3;
    constexpr int Packets = 240; // two seconds of a 9600-baud line
    BenchRounds rate;
    for (int round = 0; round < Rounds; ++round) {
        const double seconds = echoBurst(port, Packets);
        if (seconds <= 0) {
            std::fprintf(stderr, "round %d: not every echo came back\n", round + 1);
            return 1;
        }
        rate.add(Packets / seconds);
    }
    port.close();
    bus.stop();

    const double share = rate.median() / BenchRounds::BusPacketsPerSecond;
    std::printf("bus simulator at 9600 baud, bursts of %d packets\n  echoes/s: %s = %.2f x the line's rate "
                "(%.0f packets/s)\n  carries the line's own rate (at least 0.95 x): %s\n",
                Packets, qPrintable(rate.summary(1)), share, BenchRounds::BusPacketsPerSecond,
                share >= 0.95 ? "yes" : "NO");
    return 0;
}
