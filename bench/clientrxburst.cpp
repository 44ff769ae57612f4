// How fast the real client takes in a burst: the program `vantorel` runs offscreen on a site
// folder and settings store of its own, its serial port a pseudo-terminal whose far end this
// benchmark plays (it echoes what the client sends, as the bus does). Each round writes 6,000
// distinct preset recalls at once, as fast as the terminal takes them, and waits until every one
// is a row of master/monitorlog.db. Prints each round's time and the rate as a multiple of a
// saturated 9600-baud bus (120 packets a second), then the median and spread over the rounds.
//
//   bench_clientrxburst [rounds]     (the client of this build; VANTOREL_BIN_DIR=DIR runs the
//                                     client of another build)

#include "benchrounds.h"
#include "benchsite.h"
#include "ptypair.h"
#include "runningclient.h"
#include "vantorelmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int BurstPackets = 6000;
constexpr int Areas = 250;

// 6,000 recalls that all differ: 250 areas, presets 1 to 24 in each.
QByteArray burst()
{
    QByteArray bytes;
    for (int n = 0; n < BurstPackets; ++n)
        bytes += VantorelModule::PresetPacket(1 + n % Areas, 1 + n / Areas);
    return bytes;
}

// The far end of the line, in a child process of its own: the whole burst as fast as the terminal
// takes it.
void feed(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            return;
        }
    }
}

// Reads the client's monitor log while it writes (the log is a write-ahead log: a reader never
// holds the writer up).
class LogReader
{
public:
    explicit LogReader(const QString &file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        m_db.open();
    }
    ~LogReader()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    }
    bool isOpen() const { return m_db.isOpen(); }
    qint64 number(const QString &sql, qint64 after = 0)
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        if (sql.contains(QLatin1Char('?')))
            q.addBindValue(after);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }
    qint64 lastId() { return number(QStringLiteral("SELECT coalesce(max(ID), 0) FROM EventLog")); }
    // Rows of packets heard on the port since the row after.
    qint64 heardAfter(qint64 after)
    {
        return number(QStringLiteral("SELECT count(*) FROM EventLog WHERE ID > ? AND Origin = 'Comms'"), after);
    }
    qint64 distinctHeardAfter(qint64 after)
    {
        return number(
            QStringLiteral("SELECT count(DISTINCT Hexstring) FROM EventLog WHERE ID > ? AND Origin = 'Comms'"),
            after);
    }

private:
    QSqlDatabase m_db;
};

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 5;
    if (!qEnvironmentVariableIsSet("VANTOREL_BIN_DIR"))
        qputenv("VANTOREL_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    const BenchSite site;
    PtyPair pty;
    if (!site.isValid() || !pty.isValid()) {
        std::fprintf(stderr, "no site folder or no pseudo-terminal\n");
        return 1;
    }
    // The bus echoes what the client sends.
    QObject::connect(&pty, &PtyPair::masterReceived, &pty, [&pty](const QByteArray &bytes) { pty.writeMaster(bytes); });
    // Port 1 of a new site is the operator's first port name: the terminal.
    const QString settingsDir = site.path() + QStringLiteral("/settings/Vantorel");
    QDir().mkpath(settingsDir);
    QFile settings(settingsDir + QStringLiteral("/Vantorel.conf"));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(QStringLiteral("[Client]\nSerialPortNames=%1\n").arg(pty.slavePath()).toLocal8Bit()) < 0) {
        std::fprintf(stderr, "the settings store cannot be written\n");
        return 1;
    }
    settings.close();

    RunningClient client(site.path());
    if (!QTest::qWaitFor([&] { return pty.isSlaveOpen() || !client.isRunning(); }, 60000) || !pty.isSlaveOpen()) {
        std::fprintf(stderr, "the client did not open its port (%s): %s\n", qPrintable(RunningClient::programPath()),
                     client.output().constData());
        return 1;
    }
    // Start-up settles: its databases, the start-up macro, the first log batches; then the line
    // stays quiet a while.
    QElapsedTimer quiet;
    quiet.start();
    qsizetype heardFromClient = pty.masterData().size();
    const bool settled = QTest::qWaitFor(
        [&] {
            if (pty.masterData().size() != heardFromClient) {
                heardFromClient = pty.masterData().size();
                quiet.start();
            }
            return quiet.elapsed() >= 3000;
        },
        60000);
    if (!settled)
        std::fprintf(stderr, "the client's port never fell quiet after start-up\n");
    const QString logFile = site.path() + QStringLiteral("/master/monitorlog.db");
    LogReader log(logFile);
    if (!log.isOpen() || log.lastId() < 0) {
        std::fprintf(stderr, "the client's monitor log %s cannot be read\n", qPrintable(logFile));
        return 1;
    }

    std::printf("client %s, pid %lld: bursts of %d distinct recalls on its port; load average %.1f on %ld "
                "processors\n",
                qPrintable(RunningClient::programPath()), static_cast<long long>(client.processId()), BurstPackets, loadAverage(),
                sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    const QByteArray bytes = burst();
    BenchRounds multiple;
    bool everyPacket = true;
    for (int round = 1; round <= rounds; ++round) {
        const qint64 before = log.lastId();
        const qint64 clientBytes = pty.masterData().size();
        QElapsedTimer clock;
        clock.start();
        const pid_t feeder = ::fork();
        if (feeder == 0) {
            feed(pty.masterFd(), bytes);
            ::_exit(0);
        }
        qint64 heard = 0;
        const bool all = QTest::qWaitFor(
            [&] {
                heard = log.heardAfter(before);
                return heard >= BurstPackets;
            },
            60000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        ::waitpid(feeder, nullptr, 0);
        const qint64 distinct = log.distinctHeardAfter(before);
        const bool kept = all && heard == BurstPackets && distinct == BurstPackets;
        everyPacket = everyPacket && kept;
        const double rate = BurstPackets / seconds / BenchRounds::BusPacketsPerSecond;
        multiple.add(rate);
        std::printf("  round %d: %lld rows (%lld distinct) after %.3f s = %.1f x the bus rate%s; the client "
                    "sent %lld bytes meanwhile\n",
                    round, static_cast<long long>(heard), static_cast<long long>(distinct), seconds, rate, kept ? "" : " (NOT every packet)",
                    static_cast<long long>(pty.masterData().size() - clientBytes));
        std::fflush(stdout);
        // The client's last batch and its grid settle before the next burst.
        QTest::qWait(1000);
    }
    std::printf("receive burst: %s x a saturated 9600-baud bus (goal at least 100 x); every packet a row: %s; "
                "load average %.1f\n",
                qPrintable(multiple.summary(1)), everyPacket ? "yes" : "NO", loadAverage());
    if (!client.terminateAny())
        std::fprintf(stderr, "the client did not end on SIGTERM\n");
    return everyPacket ? 0 : 1;
}
