// Feeds the client's bus link a busy bus through a pseudo-terminal (the real serial path: port,
// packet framing, inbox, decoder with names, monitor lines with logging on) and prints, for a
// saturated line (packets as fast as the terminal takes them) and for a steady 120 packets a
// second (a saturated 9600-baud bus), each with the monitor window hidden and shown, over several
// rounds: packets decoded per second as a multiple of the bus rate, the largest inbox backlog and
// the CPU time of the client per packet (median and spread).

#include "benchrounds.h"
#include "benchsite.h"
#include "buslink.h"
#include "configdatabase.h"
#include "monitorlistviewform.h"
#include "ptypair.h"
#include "sitefolder.h"
#include "vantorelmodule.h"
#include "velonpacket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Recalls, channel commands, level and preset reports over eight areas, as a busy building sends.
QByteArray trafficPacket(int n)
{
    const int area = 1 + n % 8;
    switch (n % 4) {
    case 0:
        return VantorelModule::PresetPacket(area, 1 + n % 96);
    case 1:
        return VantorelModule::ChannelLevelPacket(area, 1 + n % 4, n % 256);
    case 2:
        return VelonPacket::logical(quint8(area), quint8(n % 4), VelonPacket::ChannelLevelReport,
                                    quint8(n % 256), 0);
    default:
        return VelonPacket::logical(quint8(area), quint8(n % 96), VelonPacket::CurrentPresetReport, 0, 0);
    }
}

struct Result
{
    int packets = 0;
    double seconds = 0;
    int largestBacklog = 0;
    double cpuPerPacketUs = 0;
};

// The far end of the line, in a child process of its own so that the CPU time measured is the
// client's alone: writes the packets at a given rate (0 = as fast as the terminal takes them).
void feed(int fd, int packets, double perSecond)
{
    QByteArray bytes;
    for (int n = 0; n < packets; ++n)
        bytes += trafficPacket(n);
    // The client settles after the fork before the first packet.
    const timespec settle{0, 200 * 1000 * 1000};
    nanosleep(&settle, nullptr);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    qsizetype done = 0;
    while (done < bytes.size()) {
        qsizetype chunk = bytes.size() - done;
        if (perSecond > 0) {
            const qint64 packet = done / VelonPacket::Size;
            const qint64 dueNs = qint64(packet / perSecond * 1e9);
            timespec due{start.tv_sec + time_t(dueNs / 1000000000), start.tv_nsec + long(dueNs % 1000000000)};
            if (due.tv_nsec >= 1000000000) {
                ++due.tv_sec;
                due.tv_nsec -= 1000000000;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            chunk = VelonPacket::Size - done % VelonPacket::Size;
        }
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(chunk));
        if (written > 0) {
            done += written;
        } else if (errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

Result run(BusLink &link, int fd, int packets, double perSecond)
{
    Result result;
    int decoded = 0;
    QEventLoop loop;
    const auto counter =
        QObject::connect(&link.decoder(), &ReceiveDecoder::customCodeCheck, [&](const QString &) {
            if (++decoded == packets)
                loop.quit();
        });
    QElapsedTimer clock; // from the first packet heard
    const auto backlog = QObject::connect(
        &link.serial(), &SerialPortLink::chunkReceived, [&](const QByteArray &, const QString &) {
            if (!clock.isValid())
                clock.start();
            result.largestBacklog = qMax(result.largestBacklog, link.inboxCount());
        });
    const double cpuBefore = cpuSeconds();
    const pid_t feeder = ::fork();
    if (feeder == 0) {
        feed(fd, packets, perSecond);
        ::_exit(0);
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.packets = decoded;
    result.cpuPerPacketUs = (cpuSeconds() - cpuBefore) / qMax(1, decoded) * 1e6;
    ::waitpid(feeder, nullptr, 0);
    QObject::disconnect(counter);
    QObject::disconnect(backlog);
    return result;
}

bool nameTheBuilding()
{
    QSqlQuery q(ConfigDatabase::db());
    for (int area = 1; area <= 8; ++area) {
        q.prepare(QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (?, ?)"));
        q.addBindValue(area);
        q.addBindValue(QStringLiteral("Floor %1").arg(area));
        if (!q.exec())
            return false;
        for (int channel = 1; channel <= 4; ++channel) {
            q.prepare(
                QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"));
            q.addBindValue(area);
            q.addBindValue(channel);
            q.addBindValue(QStringLiteral("Row %1").arg(channel));
            if (!q.exec())
                return false;
        }
    }
    return true;
}

// The figures of several rounds of one kind.
struct Runs
{
    BenchRounds rate;
    BenchRounds cpuUs;
    int largestBacklog = 0;
    bool everyPacket = true;
};

Runs runRounds(BusLink &link, int fd, int rounds, int packets, double perSecond)
{
    Runs runs;
    for (int round = 0; round < rounds; ++round) {
        const Result r = run(link, fd, packets, perSecond);
        runs.rate.add(r.packets / r.seconds);
        runs.cpuUs.add(r.cpuPerPacketUs);
        runs.largestBacklog = qMax(runs.largestBacklog, r.largestBacklog);
        runs.everyPacket = runs.everyPacket && r.packets == packets;
    }
    return runs;
}

void print(const char *name, const Runs &r)
{
    std::printf(
        "%s\n  packets/s decoded: %s = %.0f x the bus rate\n  CPU per packet (us): %s = %.1f %% of one "
        "core at the bus rate\n  largest inbox backlog %d lines; every packet decoded: %s\n",
        name, qPrintable(r.rate.summary()), r.rate.median() / BenchRounds::BusPacketsPerSecond,
        qPrintable(r.cpuUs.summary(1)), r.cpuUs.median() * BenchRounds::BusPacketsPerSecond / 1e4,
        r.largestBacklog, r.everyPacket ? "yes" : "NO");
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSite::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    const BenchSite site;
    if (!site.isValid())
        return 1;
    QString error;
    SiteFolder::masterDir();
    if (!ConfigDatabase::createBlank(ConfigDatabase::path(), &error) ||
        !ConfigDatabase::openAndUpgrade(&error) || !nameTheBuilding()) {
        std::fprintf(stderr, "no configuration database: %s\n", qPrintable(error));
        return 1;
    }

    MonitorListViewForm monitor; // hidden, as the client starts, until the last run
    monitor.setLoggingEnabled(true);
    BusLink link;
    link.setMonitorSink([&monitor](const MonitorLine &l) {
        monitor.MonitorAdditem(l.origin, l.hexstring, l.macro, l.timeDateStamp, l.comments, l.area, l.preset,
                               l.channel, l.channelLevel);
    });
    link.setCriticalMessage([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    link.names().GetAreaPresetNames();
    const NameTables &names = link.names();
    monitor.writer().setNameLookup({[&names](int a) { return names.areaName(a); },
                                    [&names](int a, int p) { return names.presetName(a, p); },
                                    [&names](int a, int c) { return names.channelName(a, c); }});
    monitor.setInboxCounter([&link] { return link.inboxCount(); });

    PtyPair pty;
    SerialSettings settings;
    settings.comPort = pty.slavePath();
    link.GetCommsMethod(settings);
    if (!link.serial().isOpen() || !monitor.writer().isOpen()) {
        std::fprintf(stderr, "the port or the monitor log did not open\n");
        return 1;
    }

    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("bus link receive path, monitor logging on; load average %.1f on %ld processors\n", load[0],
                sysconf(_SC_NPROCESSORS_ONLN));
    constexpr int Rounds = 3;
    constexpr int SaturatedPackets = 6000;
    constexpr int SteadyPackets = 600; // five seconds at the bus rate
    const double bus = BenchRounds::BusPacketsPerSecond;
    // One phase alone when named on the command line (for a profiler): saturated, steady,
    // saturated-shown or steady-shown.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto phase = [&](const char *key, const char *title, int packets, double perSecond) {
        Runs runs;
        if (!only.isEmpty() && only != QLatin1String(key))
            return runs;
        runs = runRounds(link, pty.masterFd(), Rounds, packets, perSecond);
        print(title, runs);
        return runs;
    };
    const Runs saturated = phase("saturated", "saturated line, monitor hidden:", SaturatedPackets, 0);
    const Runs steady = phase("steady", "steady 120 packets/s, monitor hidden:", SteadyPackets, bus);
    monitor.show();
    const Runs saturatedShown =
        phase("saturated-shown", "saturated line, monitor shown:", SaturatedPackets, 0);
    const Runs steadyShown =
        phase("steady-shown", "steady 120 packets/s, monitor shown:", SteadyPackets, bus);
    if (!only.isEmpty())
        return 0;

    // The inbox is decoded every 50 ms, six packets a tick at the bus rate: a backlog of a fifth
    // of a second means the client fell behind.
    constexpr int MaxBacklog = 24;
    const bool keepsUp = steady.everyPacket && steadyShown.everyPacket &&
                         steady.largestBacklog < MaxBacklog && steadyShown.largestBacklog < MaxBacklog &&
                         steady.rate.median() > 0.95 * bus && steadyShown.rate.median() > 0.95 * bus;
    std::printf("keeps up with a saturated 9600-baud bus (120/s, backlog under %d lines), monitor hidden and "
                "shown: %s\n",
                MaxBacklog, keepsUp ? "yes" : "NO");
    const double headroom = qMin(saturated.rate.median(), saturatedShown.rate.median()) / bus;
    std::printf("saturated line at %.0f x the bus rate (needed 100 x): %s\n", headroom,
                headroom >= 100 ? "yes" : "NO");
    const double cpuShownMs = steadyShown.cpuUs.median() / 1000;
    std::printf("CPU per packet at the bus rate with the monitor shown %.2f ms (needed at most 0.3 ms): %s\n",
                cpuShownMs, cpuShownMs <= 0.3 ? "yes" : "NO");
    ConfigDatabase::close();
    return keepsUp && saturated.everyPacket && saturatedShown.everyPacket ? 0 : 1;
}
