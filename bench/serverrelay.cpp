// Relay throughput and latency of the network server: 100 clients on loopback, each on its own
// address, and a bus on a pseudo-terminal that sends packets into the server's serial side, at the
// rate of a saturated 9600-baud bus, at ten times that rate (each in rounds), and as fast as the
// pseudo-terminal takes them. Measured on the engine alone in this process, and on the real
// `vantorelserver` program, its console included: shown, and minimised. Prints relayed datagrams
// per second, the latency from the packet's write to the bus to the last client's receive (median,
// 99th percentile and maximum; the 99th percentile as a ratio to its goal, the 10 ms relay tick
// plus 2 ms) and lost relays. A client has received a relay when the kernel has taken it in for
// that client's socket (the socket's receive time stamp); the moment this benchmark's one thread
// reads it, after the other clients' sockets, is printed beside it.
//
// Run: build/bin/bench_serverrelay [--net 127.A.B] [--only engine|program] [--program PATH]
//      [--display :N] [--sleeping-clients]
// (needs the right to bind UDP port 1000: root or CAP_NET_BIND_SERVICE; its settings live in a
// temporary folder). The server takes 127.A.B.1 and the clients 127.A.B.11-110; without --net, A
// and B come from the process id, so that two runs on one machine do not meet. The program is the
// vantorelserver beside this benchmark unless --program names another; it runs offscreen unless
// --display names an X display to show its console on.

#include "benchrounds.h"
#include "modemlines.h"
#include "serialbusport.h"
#include "serverengine.h"
#include "velonpacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <ctime>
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
#include <tuple>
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
constexpr int PacedRounds = 3;
constexpr double GoalP99Ms = 12; // the 10 ms relay tick + 2 ms
constexpr int WarmUpPackets = 200;

// 127.A.B: the network of this run. The server is host 1, the clients hosts 11-110.
quint32 benchNet = 0;

// The clients' receiving thread polls its sockets without sleeping unless --sleeping-clients is
// given. A sleeping thread is woken by the first relay of every tick, and on a virtual machine
// that wake-up (an interrupt to an idle processor, through the hypervisor) stalls the sending
// server for 1-2 ms inside its send call: a cost of keeping 100 stand-in clients on the server's
// own machine, which clients on PCs of their own never put on it.
bool sleepingClients = false;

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

// The kernel stamps a datagram's arrival on the wall clock; this moves such a stamp onto the
// monotonic clock of nanosNow() (the two differ by a constant over a run: nothing here sets the
// clock).
qint64 monotonicFromWall(const timespec &wall)
{
    static const qint64 offset = [] {
        timespec w{};
        clock_gettime(CLOCK_REALTIME, &w);
        const qint64 mono = nanosNow();
        return qint64(w.tv_sec) * 1'000'000'000LL + w.tv_nsec - mono;
    }();
    return qint64(wall.tv_sec) * 1'000'000'000LL + wall.tv_nsec - offset;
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
    explicit Tracker(int packets)
        : writtenAt(packets), received(packets), lastAt(packets), lastArrivedAt(packets)
    {
    }
    std::vector<qint64> writtenAt;          // writer thread: when the packet went into the bus
    std::vector<std::atomic<int>> received; // receiver thread: how many clients got it
    std::vector<qint64> lastAt;             // receiver thread: when the last client read it
    std::vector<qint64> lastArrivedAt;      // when it reached the last client's socket (kernel)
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
            const int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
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
        static char controls[Batch][CMSG_SPACE(sizeof(timespec))];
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
            const int n = epoll_wait(m_epoll, events, ClientCount, sleepingClients ? 20 : 0);
            for (int e = 0; e < n; ++e) {
                // One read per ready socket, a second only when the first filled the batch: a
                // read that finds nothing would double this thread's system calls, and every
                // microsecond it spends counts as the server's latency. The epoll is level-
                // triggered, so what is left is reported again.
                int got = Batch;
                auto armControls = [&] {
                    for (int m = 0; m < Batch; ++m) {
                        messages[m].msg_hdr.msg_control = controls[m];
                        messages[m].msg_hdr.msg_controllen = sizeof controls[m];
                    }
                };
                armControls();
                while (got == Batch &&
                       (got = recvmmsg(events[e].data.fd, messages, Batch, MSG_DONTWAIT, nullptr)) > 0) {
                    const qint64 now = nanosNow();
                    for (int m = 0; m < got; ++m) {
                        const int seq = seqOfRelay(buffers[m], messages[m].msg_len);
                        if (seq < 0 || seq >= int(m_tracker->received.size()))
                            continue;
                        qint64 arrived = now;
                        for (cmsghdr *c = CMSG_FIRSTHDR(&messages[m].msg_hdr); c;
                             c = CMSG_NXTHDR(&messages[m].msg_hdr, c)) {
                            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                                timespec t{};
                                std::memcpy(&t, CMSG_DATA(c), sizeof t);
                                arrived = monotonicFromWall(t);
                            }
                        }
                        m_tracker->received[seq].fetch_add(1, std::memory_order_relaxed);
                        m_tracker->lastAt[seq] = std::max(m_tracker->lastAt[seq], now);
                        m_tracker->lastArrivedAt[seq] = std::max(m_tracker->lastArrivedAt[seq], arrived);
                        m_tracker->total.fetch_add(1, std::memory_order_relaxed);
                    }
                    armControls();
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

struct Latency
{
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;

    static Latency of(std::vector<double> ms)
    {
        Latency l;
        if (ms.empty())
            return l;
        std::sort(ms.begin(), ms.end());
        l.medianMs = ms[ms.size() / 2];
        l.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        l.maxMs = ms.back();
        return l;
    }
};

struct Result
{
    long relays = 0;
    long lost = 0;
    double seconds = 0;
    // Until the kernel has taken the relay in for the last client's socket (its receive time
    // stamp): what a client on a PC of its own, with a thread of its own, sees.
    Latency arrived;
    // Until this benchmark's one receiving thread has read it from the last socket: the above
    // plus the time that thread takes to read the 99 other clients' sockets.
    Latency read;
};

// Writes packets [first, first + count) into the bus: paced at rate per second, or unpaced when 0.
void writeBus(int master, Tracker *tracker, int first, int count, int rate)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (rate > 0)
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000LL / rate));
        const QByteArray p = packetFor(first + i);
        tracker->writtenAt[size_t(first + i)] = nanosNow();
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
    std::thread writer(writeBus, master, &tracker, first, count, rate);
    // Wait on the event loop until every relay is in or nothing more arrives for two seconds.
    const long expected = long(count) * ClientCount;
    long before = -1;
    qint64 quietSince = nanosNow();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &app, [&] {
        long got = 0;
        for (int s = first; s < first + count; ++s)
            got += tracker.received[size_t(s)].load(std::memory_order_relaxed);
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
    std::vector<double> arrived;
    std::vector<double> read;
    qint64 firstWrite = std::numeric_limits<qint64>::max();
    qint64 lastReceive = 0;
    for (int s = first; s < first + count; ++s) {
        const int got = tracker.received[size_t(s)].load();
        r.relays += got;
        r.lost += ClientCount - got;
        if (got == 0)
            continue;
        firstWrite = std::min(firstWrite, tracker.writtenAt[size_t(s)]);
        lastReceive = std::max(lastReceive, tracker.lastAt[size_t(s)]);
        if (got == ClientCount) {
            arrived.push_back(double(tracker.lastArrivedAt[size_t(s)] - tracker.writtenAt[size_t(s)]) / 1e6);
            read.push_back(double(tracker.lastAt[size_t(s)] - tracker.writtenAt[size_t(s)]) / 1e6);
        }
    }
    r.arrived = Latency::of(std::move(arrived));
    r.read = Latency::of(std::move(read));
    r.seconds = lastReceive > firstWrite ? double(lastReceive - firstWrite) / 1e9 : 0;
    return r;
}

void print(const char *title, int packets, const Result &r)
{
    std::printf("  %s: packets %d, relayed datagrams %ld in %.2f s: %.0f relayed datagrams/s; lost relays %ld\n"
                "    latency bus write -> last client's socket: median %.2f ms, p99 %.2f ms, max %.2f ms\n"
                "    (-> read by this benchmark's receiving thread: median %.2f ms, p99 %.2f ms, max %.2f ms)\n",
                title, packets, r.relays, r.seconds, r.seconds > 0 ? double(r.relays) / r.seconds : 0.0, r.lost,
                r.arrived.medianMs, r.arrived.p99Ms, r.arrived.maxMs, r.read.medianMs, r.read.p99Ms, r.read.maxMs);
}

// The settings the server reads at its start: the bus on the pseudo-terminal, its own address.
void storeSettings(const QString &port, bool minimise)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                    ServerSettings::Application);
    store.setValue("Comms/Baud", "9600");
    store.setValue("Comms/Parity", "none");
    store.setValue("Comms/Databits", "8");
    store.setValue("Comms/StopBits", "1");
    store.setValue("Comms/ComPort", port);
    store.setValue("Comms/LocalIP", hostText(1));
    store.setValue("Comms/BroadcastAddress", hostText(255));
    store.setValue("Options/MinimiseAtStartUp", minimise ? "True" : "False");
}

// A server under measurement: the engine in this process, or the program in its own.
class Target
{
public:
    virtual ~Target() = default;
    // Starts it; false with a message on standard error when it cannot serve.
    virtual bool start() = 0;
    virtual void stop() {}
};

class EngineTarget : public Target
{
public:
    bool start() override
    {
        const ServerEngine::OpenOutcome outcome = m_engine.OpenComms();
        if (outcome.portError != SerialBusPort::OpenError::None || !outcome.bind.bound) {
            std::fprintf(stderr, "server not ready: %s %s\n", qPrintable(outcome.portErrorText),
                         qPrintable(outcome.bind.error));
            return false;
        }
        m_engine.RemoveClientsTimer.start();
        return true;
    }

private:
    SerialBusPort m_port;
    NoLines m_lines;
    ServerEngine m_engine{&m_port, &m_lines};
};

class ProgramTarget : public Target
{
public:
    ProgramTarget(QString program, QString display) : m_program(std::move(program)), m_display(std::move(display)) {}
    ~ProgramTarget() override { stop(); }

    bool start() override
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (m_display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), m_display);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_program, {});
        if (!m_process.waitForStarted(5000)) {
            std::fprintf(stderr, "%s did not start: %s\n", qPrintable(m_program),
                         qPrintable(m_process.errorString()));
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString m_program;
    QString m_display;
    QProcess m_process;
};

// Polls and writes warm-up packets until one relay reaches every client (all are logged on and
// the server relays), or 20 s pass.
bool warmUp(QCoreApplication &app, Receivers &receivers, Tracker &tracker, int master, int first)
{
    bool ready = false;
    int next = first;
    QTimer tick;
    const qint64 until = nanosNow() + 20'000'000'000LL;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        for (int s = first; s < next; ++s)
            ready = ready || tracker.received[size_t(s)].load() == ClientCount;
        if (ready || nanosNow() > until || next == first + WarmUpPackets) {
            app.quit();
            return;
        }
        receivers.pollAll();
        writeBus(master, &tracker, next++, 1, 0);
    });
    tick.start(100);
    app.exec();
    return ready;
}

struct PhaseFigures
{
    BenchRounds p99;
    BenchRounds median;
    BenchRounds readP99;
    long lost = 0;
};

void printRounds(const char *title, const PhaseFigures &f)
{
    std::printf("  %s over %lld rounds: p99 %s ms = %.2f x the goal (%.0f ms), spread %.2f-%.2f x; "
                "median latency %s ms; lost relays %ld\n"
                "    (read by the receiving thread: p99 %s ms = %.2f x the goal)\n",
                title, static_cast<long long>(f.p99.count()), qPrintable(f.p99.summary(2)),
                f.p99.median() / GoalP99Ms, GoalP99Ms, f.p99.min() / GoalP99Ms, f.p99.max() / GoalP99Ms,
                qPrintable(f.median.summary(2)), f.lost, qPrintable(f.readP99.summary(2)),
                f.readP99.median() / GoalP99Ms);
}

// Every phase against one server.
bool measure(QCoreApplication &app, const char *name, Target &target, int master, bool fullSpeed)
{
    std::printf("%s\n", name);
    std::fflush(stdout);
    constexpr int Paced = PacedRounds * (PacedPackets + TenfoldPackets);
    const int total = WarmUpPackets + Paced + (fullSpeed ? FullSpeedRounds * FullSpeedPackets : 0);
    Tracker tracker(total);
    Receivers receivers;
    receivers.start(&tracker);
    if (!target.start())
        return false;
    if (!warmUp(app, receivers, tracker, master, 0)) {
        std::fprintf(stderr, "  the server relayed nothing to all %d clients within 20 s\n", ClientCount);
        return false;
    }
    // Let the warm-up's last relays and the console's start settle.
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    app.exec();

    int next = WarmUpPackets;
    PhaseFigures paced;
    PhaseFigures tenfold;
    for (int round = 0; round < PacedRounds; ++round) {
        for (auto [figures, count, rate] : {std::tuple{&paced, PacedPackets, PacedRate},
                                            std::tuple{&tenfold, TenfoldPackets, 10 * PacedRate}}) {
            const Result r = runPhase(app, tracker, master, next, count, rate);
            next += count;
            figures->p99.add(r.arrived.p99Ms);
            figures->median.add(r.arrived.medianMs);
            figures->readP99.add(r.read.p99Ms);
            figures->lost += r.lost;
            print(rate == PacedRate ? "120 packets/s for 5 s" : "1200 packets/s for 5 s", count, r);
        }
    }
    printRounds("saturated 9600-baud bus (120 packets/s)", paced);
    printRounds("ten times a saturated bus (1200 packets/s)", tenfold);
    if (fullSpeed) {
        BenchRounds packetsPerSecond;
        for (int round = 0; round < FullSpeedRounds; ++round) {
            const Result r = runPhase(app, tracker, master, next, FullSpeedPackets, 0);
            next += FullSpeedPackets;
            print("bus at full speed (pseudo-terminal unpaced)", FullSpeedPackets, r);
            if (r.seconds > 0)
                packetsPerSecond.add(double(r.relays) / ClientCount / r.seconds);
        }
        std::printf("  full speed, packets relayed to all %d clients per second: %s = %.0f x the bus rate\n",
                    ClientCount, qPrintable(packetsPerSecond.summary()),
                    packetsPerSecond.median() / BenchRounds::BusPacketsPerSecond);
    }
    receivers.stop();
    target.stop();
    std::fflush(stdout);
    return true;
}

QString argument(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at < 0 ? QString() : args.value(at + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString only = argument(args, QStringLiteral("--only"));
    if (!chooseNet(args) || !(only.isEmpty() || only == QLatin1String("engine") || only == QLatin1String("program"))) {
        std::fprintf(stderr, "usage: bench_serverrelay [--net 127.A.B] [--only engine|program] [--program PATH] "
                             "[--display :N] [--sleeping-clients]\n");
        return 1;
    }
    QString program = argument(args, QStringLiteral("--program"));
    if (program.isEmpty())
        program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantorelserver"));
    const QString display = argument(args, QStringLiteral("--display"));
    sleepingClients = args.contains(QStringLiteral("--sleeping-clients"));
    std::printf("server %s, clients %s-%s, read by one thread that %s\n", qPrintable(hostText(1)),
                qPrintable(hostText(FirstClientHost)), qPrintable(hostText(FirstClientHost + ClientCount - 1)),
                sleepingClients ? "sleeps while no relay waits (--sleeping-clients)" : "polls without sleeping");

    Pty bus;
    bool ok = true;
    if (only.isEmpty() || only == QLatin1String("engine")) {
        storeSettings(bus.slave, false);
        EngineTarget engine;
        ok = measure(app, "the engine alone, in this process", engine, bus.master, true) && ok;
    }
    if (only.isEmpty() || only == QLatin1String("program")) {
        const QString where = display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("on ") + display;
        storeSettings(bus.slave, false);
        ProgramTarget shown(program, display);
        ok = measure(app, qPrintable(QStringLiteral("the program %1, its console shown %2").arg(program, where)),
                     shown, bus.master, true) &&
             ok;
        storeSettings(bus.slave, true);
        ProgramTarget minimised(program, display);
        ok = measure(app, qPrintable(QStringLiteral("the program %1, its console minimised %2").arg(program, where)),
                     minimised, bus.master, false) &&
             ok;
    }
    return ok ? 0 : 2;
}
