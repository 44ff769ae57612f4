// Relay throughput and latency of the network server: 100 clients on loopback, each on its own
// address, and a bus on a pseudo-terminal that sends packets into the server's serial side, at the
// rate of a saturated 9600-baud bus, at ten times that rate, and as fast as the pseudo-terminal
// takes them (in rounds: median and spread, and a ratio to the bus rate). Prints relayed datagrams per
// second, the latency from the server's serial read to the last client's receive (median, 99th percentile and
// maximum), and lost relays.
//
// Run: build/bin/bench_serverrelay [--net 127.A.B]   (needs the right to bind UDP port 1000: root
// or CAP_NET_BIND_SERVICE; its settings live in a temporary folder). The server takes 127.A.B.1
// and the clients 127.A.B.11-110; without --net, A and B come from the process id, so that two
// runs on one machine do not meet.

#include "benchrounds.h"
#include "clientlist.h"
#include "modemlines.h"
#include "serialbusport.h"
#include "seriallink.h"
#include "serverengine.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ClientCount = 100;
constexpr int FirstClientHost = 11;
constexpr int PacedPackets = 600;    // 5 s of a saturated 9600-baud bus
constexpr int PacedRate = 120;       // packets per second: 960 bytes/s of 8-byte packets
constexpr int TenfoldPackets = 6000; // 5 s at ten times that rate
constexpr int FullSpeedPackets = 20000;
constexpr int FullSpeedRounds = 3;

// 127.A.B: the network of this run. The server is host 1, the clients hosts 11-110.
quint32 benchNet = 0;

quint32 hostAddress(int host)
{
    return benchNet << 8 | quint32(host);
}

QString hostText(int host)
{
    return QHostAddress(hostAddress(host)).toString();
}

// "--net 127.A.B", else A and B from the process id.
bool chooseNet(const QStringList &args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--net"));
    if (at < 0) {
        const qint64 pid = QCoreApplication::applicationPid() % 50000;
        benchNet = 127u << 16 | quint32(pid / 250 % 200 + 20) << 8 | quint32(pid % 250 + 1);
        return true;
    }
    const QStringList parts = args.value(at + 1).split(QLatin1Char('.'));
    bool ok = parts.size() == 3 && parts.at(0) == QLatin1String("127");
    for (const QString &part : parts)
        ok = ok && part.toUInt(&ok) <= 255;
    if (!ok)
        return false;
    benchNet = 127u << 16 | parts.at(1).toUInt() << 8 | parts.at(2).toUInt();
    return true;
}

qint64 nanosNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class NoLines : public ModemLines
{
public:
    bool cd() override { return false; }
    bool cts() override { return false; }
    bool dsr() override { return false; }
    void setRts(bool) override {}
    void setDtr(bool) override {}
};

// The packet that carries sequence number seq in its area, data 1 and data 2 bytes (a channel
// level command: relayed, never decoded into the area table).
QByteArray packetFor(int seq)
{
    return VelonPacket::logical(quint8(seq), quint8(seq >> 8), VelonPacket::SetChannel, quint8(seq >> 16), 0);
}

int hexByte(const char *p)
{
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return v(p[0]) * 16 + v(p[1]);
}

// "RS232:0023:1C AA BB 71 CC 00 FF XX D: ..." -> the sequence number, or -1.
int seqOfRelay(const char *d, ssize_t n)
{
    if (n < 34 || std::memcmp(d, "RS232:0023:1C ", 14) != 0)
        return -1;
    const char *t = d + 11;
    return hexByte(t + 3) | hexByte(t + 6) << 8 | hexByte(t + 12) << 16;
}

struct Tracker
{
    explicit Tracker(int packets) : readAt(packets), received(packets), lastAt(packets) {}
    std::vector<qint64> readAt;             // main thread: when the server read the packet
    std::vector<std::atomic<int>> received; // receiver thread: how many clients got it
    std::vector<qint64> lastAt;             // receiver thread: when the last client got it
    std::atomic<long> total{0};
};

class Receivers
{
public:
    Receivers()
    {
        m_epoll = epoll_create1(0);
        for (int i = 0; i < ClientCount; ++i) {
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            int size = 8 << 20;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0 ||
                setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(1001);
            a.sin_addr.s_addr = htonl(hostAddress(FirstClientHost + i));
            if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                std::perror("bind client");
                std::exit(2);
            }
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = fd;
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
            m_fds.push_back(fd);
        }
    }
    ~Receivers()
    {
        stop();
        for (int fd : m_fds)
            close(fd);
        close(m_epoll);
    }

    // Every client polls, as the real ones do every 2.4 s.
    void pollAll()
    {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(1000);
        server.sin_addr.s_addr = htonl(hostAddress(1));
        for (size_t i = 0; i < m_fds.size(); ++i) {
            const std::string poll = "POLL: HOSTNAME:bench" + std::to_string(i) + "ENDHOSTNAME";
            sendto(m_fds[i], poll.data(), poll.size(), 0, reinterpret_cast<sockaddr *>(&server),
                   sizeof server);
        }
    }

    void start(Tracker *tracker)
    {
        m_tracker = tracker;
        m_running = true;
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        epoll_event events[ClientCount];
        // Batched reads, so that the clients' side costs as little as possible next to the server.
        constexpr int Batch = 64;
        static char buffers[Batch][512];
        iovec iov[Batch];
        mmsghdr messages[Batch];
        for (int i = 0; i < Batch; ++i) {
            iov[i] = iovec{buffers[i], sizeof buffers[i]};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_iov = &iov[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        qint64 lastPoll = nanosNow();
        while (m_running) {
            const int n = epoll_wait(m_epoll, events, ClientCount, 20);
            for (int e = 0; e < n; ++e) {
                int got;
                while ((got = recvmmsg(events[e].data.fd, messages, Batch, MSG_DONTWAIT, nullptr)) > 0) {
                    const qint64 now = nanosNow();
                    for (int m = 0; m < got; ++m) {
                        const int seq = seqOfRelay(buffers[m], messages[m].msg_len);
                        if (seq < 0 || seq >= int(m_tracker->received.size()))
                            continue;
                        m_tracker->received[seq].fetch_add(1, std::memory_order_relaxed);
                        m_tracker->lastAt[seq] = std::max(m_tracker->lastAt[seq], now);
                        m_tracker->total.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            }
            if (nanosNow() - lastPoll > 2'400'000'000LL) {
                pollAll();
                lastPoll = nanosNow();
            }
        }
    }

    int m_epoll = -1;
    std::vector<int> m_fds;
    Tracker *m_tracker = nullptr;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

struct Pty
{
    int master = -1;
    QString slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = QString::fromLocal8Bit(ptsname(master));
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    ~Pty() { close(master); }
};

struct Result
{
    long relays = 0;
    long lost = 0;
    double seconds = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// Writes packets [first, first + count) into the bus: paced at rate per second, or unpaced when 0.
void writeBus(int master, int first, int count, int rate)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (rate > 0)
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000LL / rate));
        const QByteArray p = packetFor(first + i);
        qsizetype done = 0;
        while (done < p.size()) {
            const ssize_t n = write(master, p.constData() + done, size_t(p.size() - done));
            if (n > 0)
                done += n;
        }
    }
}

Result runPhase(QCoreApplication &app, Tracker &tracker, int master, int first, int count, int rate)
{
    std::thread writer(writeBus, master, first, count, rate);
    // Wait on the event loop until every relay is in or nothing more arrives for two seconds.
    const long expected = long(count) * ClientCount;
    long before = -1;
    qint64 quietSince = nanosNow();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        long got = 0;
        for (int s = first; s < first + count; ++s)
            got += tracker.received[s].load(std::memory_order_relaxed);
        if (got != before) {
            before = got;
            quietSince = nanosNow();
        }
        if (got >= expected || nanosNow() - quietSince > 2'000'000'000LL)
            app.quit();
    });
    check.start(50);
    app.exec();
    writer.join();

    Result r;
    std::vector<double> latencies;
    qint64 firstRead = std::numeric_limits<qint64>::max();
    qint64 lastReceive = 0;
    for (int s = first; s < first + count; ++s) {
        const int got = tracker.received[s].load();
        r.relays += got;
        r.lost += ClientCount - got;
        if (tracker.readAt[s] == 0 || got == 0)
            continue;
        firstRead = std::min(firstRead, tracker.readAt[s]);
        lastReceive = std::max(lastReceive, tracker.lastAt[s]);
        if (got == ClientCount)
            latencies.push_back((tracker.lastAt[s] - tracker.readAt[s]) / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        r.medianMs = latencies[latencies.size() / 2];
        r.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        r.maxMs = latencies.back();
    }
    r.seconds = lastReceive > firstRead ? (lastReceive - firstRead) / 1e9 : 0;
    return r;
}

void print(const char *title, int packets, const Result &r)
{
    std::printf("%s\n  packets %d, relayed datagrams %ld in %.2f s: %.0f relayed datagrams/s\n"
                "  latency serial read -> last client: median %.2f ms, p99 %.2f ms, max %.2f ms\n"
                "  lost relays: %ld\n",
                title, packets, r.relays, r.seconds, r.seconds > 0 ? r.relays / r.seconds : 0.0, r.medianMs,
                r.p99Ms, r.maxMs, r.lost);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    if (!chooseNet(QCoreApplication::arguments())) {
        std::fprintf(stderr, "usage: bench_serverrelay [--net 127.A.B]\n");
        return 1;
    }
    std::printf("server %s, clients %s-%s\n", qPrintable(hostText(1)), qPrintable(hostText(FirstClientHost)),
                qPrintable(hostText(FirstClientHost + ClientCount - 1)));

    Pty bus;
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                        ServerSettings::Application);
        store.setValue("Comms/Baud", "9600");
        store.setValue("Comms/Parity", "none");
        store.setValue("Comms/Databits", "8");
        store.setValue("Comms/StopBits", "1");
        store.setValue("Comms/ComPort", bus.slave);
        store.setValue("Comms/LocalIP", hostText(1));
        store.setValue("Comms/BroadcastAddress", hostText(255));
    }
    SerialBusPort port;
    NoLines lines;
    ServerEngine engine(&port, &lines);
    const ServerEngine::OpenOutcome outcome = engine.OpenComms();
    if (outcome.portError != SerialBusPort::OpenError::None || !outcome.bind.bound) {
        std::fprintf(stderr, "server not ready: %s %s\n", qPrintable(outcome.portErrorText),
                     qPrintable(outcome.bind.error));
        return 2;
    }
    engine.RemoveClientsTimer.start();

    const int total = PacedPackets + TenfoldPackets + FullSpeedRounds * FullSpeedPackets;
    Tracker tracker(total);
    QObject::connect(engine.link(), &SerialLink::packetReceived, &app, [&](const QByteArray &packet) {
        if (packet.size() != VelonPacket::Size)
            return;
        const int seq = quint8(packet.at(1)) | quint8(packet.at(2)) << 8 | quint8(packet.at(4)) << 16;
        if (seq < total)
            tracker.readAt[seq] = nanosNow();
    });

    Receivers receivers;
    receivers.pollAll();
    QTimer::singleShot(0, &app, [&] {
        if (engine.clients()->size() == ClientCount)
            app.quit();
    });
    QTimer wait;
    QObject::connect(&wait, &QTimer::timeout, &app, [&] {
        if (engine.clients()->size() == ClientCount)
            app.quit();
    });
    wait.start(10);
    app.exec();
    wait.stop();
    std::printf("clients logged on: %d\n", engine.clients()->size());
    receivers.start(&tracker);

    print("saturated 9600-baud bus (120 packets/s for 5 s)", PacedPackets,
          runPhase(app, tracker, bus.master, 0, PacedPackets, PacedRate));
    print("ten times a saturated bus (1200 packets/s for 5 s)", TenfoldPackets,
          runPhase(app, tracker, bus.master, PacedPackets, TenfoldPackets, 10 * PacedRate));
    BenchRounds packetsPerSecond;
    for (int round = 0; round < FullSpeedRounds; ++round) {
        const Result r =
            runPhase(app, tracker, bus.master, PacedPackets + TenfoldPackets + round * FullSpeedPackets,
                     FullSpeedPackets, 0);
        print("bus at full speed (pseudo-terminal unpaced)", FullSpeedPackets, r);
        if (r.seconds > 0)
            packetsPerSecond.add(double(r.relays) / ClientCount / r.seconds);
    }
    std::printf("full speed, packets relayed to all %d clients per second: %s = %.0f x the bus rate\n",
                ClientCount, qPrintable(packetsPerSecond.summary()),
                packetsPerSecond.median() / BenchRounds::BusPacketsPerSecond);
    receivers.stop();
    return 0;
}
