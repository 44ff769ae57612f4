/*
 * Holds the master side of a pseudo-terminal and follows whether any program holds the slave side.
 * open() creates the master, sets the slave raw once and starts a timer. watchForOpen() polls
 * until the hang-up clears, then hands reading to the socket notifier and emits slaveOpened().
 * readMaster() drains the master; on end of file or a read error other than EAGAIN it goes back to
 * timer polling and emits slaveClosed(). write() refuses while no one holds the slave.
 */
#include "pseudoterminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int OpenPollMs = 20;

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PseudoTerminal::PseudoTerminal(QObject *parent) : QObject(parent)
{
    m_openPoll.setInterval(OpenPollMs);
    connect(&m_openPoll, &QTimer::timeout, this, &PseudoTerminal::watchForOpen);
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(QString *error)
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        close();
        return false;
    };
    close();
    // With a non-blocking master, readMaster() can loop until EAGAIN and write() fails instead of
    // stalling when the slave's input is full; O_NOCTTY keeps it from becoming a controlling
    // terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail(systemError("posix_openpt"));
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    if (::grantpt(m_master) != 0)
        return fail(systemError("grantpt"));
    if (::unlockpt(m_master) != 0)
        return fail(systemError("unlockpt"));
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(systemError("ptsname"));
    m_slavePath = QString::fromLocal8Bit(name);

    // Set the slave raw once; the setting stays with the terminal for every later open. Closing
    // it again leaves the master in the "no one has the port open" state.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        return fail(systemError("open slave"));
    const bool raw = makeRaw(slave);
    ::close(slave);
    if (!raw)
        return fail(systemError("tcsetattr"));

    // Because the notifier starts disabled and m_slaveOpen starts false, the object begins in the
    // closed state, which watchForOpen() leaves once the hang-up clears.
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::readMaster);
    m_slaveOpen = false;
    m_openPoll.start();
    return true;
}

void PseudoTerminal::close()
{
    m_openPoll.stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    m_slavePath.clear();
    m_slaveOpen = false;
}

bool PseudoTerminal::makeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores modem lines and CREAD enables the receiver. VMIN 1 with VTIME 0 makes a read
    // on the slave return as soon as one byte is there.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

qint64 PseudoTerminal::characterNs(int baud, int dataBits, bool parity, int stopBits)
{
    // For example, 9600 baud with 8 data bits, no parity and 1 stop bit gives 10 bits, and 10 ×
    // 1000000000 / 9600 = 1041666 ns. qMax keeps a zero baud from dividing by zero.
    const int bits = 1 + dataBits + (parity ? 1 : 0) + stopBits;
    return qint64(bits) * 1000000000 / qMax(1, baud);
}

qint64 PseudoTerminal::characterNs() const
{
    static const struct
    {
        speed_t code;
        int baud;
    } Speeds[] = {{B300, 300},       {B600, 600},       {B1200, 1200},    {B2400, 2400},   {B4800, 4800},
                  {B9600, 9600},     {B19200, 19200},   {B38400, 38400},  {B57600, 57600}, {B115200, 115200},
                  {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    // The master reads the settings of the slave side, which the port's program made.
    termios t{};
    int baud = 9600;
    if (m_master >= 0 && ::tcgetattr(m_master, &t) == 0) {
        const speed_t code = ::cfgetospeed(&t);
        // A speed code missing from the table leaves baud at 9600, while the data bits, parity and
        // stop bits still come from the settings.
        for (const auto &speed : Speeds) {
            if (speed.code == code)
                baud = speed.baud;
        }
        const tcflag_t size = t.c_cflag & CSIZE;
        const int dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
        return characterNs(baud, dataBits, t.c_cflag & PARENB, (t.c_cflag & CSTOPB) ? 2 : 1);
    }
    return characterNs(baud, 8, false, 1);
}

bool PseudoTerminal::isSlaveOpen() const
{
    if (m_master < 0)
        return false;
    // With no holder the master reports POLLHUP, and a failed poll also counts as not open.
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & POLLHUP) == 0;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    if (!isSlaveOpen())
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the slave's input is full: no one is reading the port
        done += n;
    }
    return true;
}

void PseudoTerminal::readMaster()
{
    QByteArray got;
    bool closed = false;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EIO (or end of file): the last holder of the slave closed it.
        closed = n == 0 || errno != EAGAIN;
        break;
    }
    if (!got.isEmpty())
        emit received(got);
    // Only a change from open to closed acts. Bytes drained through watchForOpen() while already
    // closed are still emitted, but they bring no second slaveClosed().
    if (closed && m_slaveOpen) {
        m_slaveOpen = false;
        m_notifier->setEnabled(false);
        m_openPoll.start();
        emit slaveClosed();
    }
}

void PseudoTerminal::watchForOpen()
{
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return;
    if (p.revents & POLLHUP) {
        if (p.revents & POLLIN)
            readMaster(); // written and closed again between two polls: the bytes still count
        return;
    }
    // No hang-up means a program now holds the slave, so reading moves from the timer to the
    // notifier. Bytes already waiting are read after slaveOpened(), so listeners see the open
    // first.
    m_slaveOpen = true;
    m_openPoll.stop();
    m_notifier->setEnabled(true);
    emit slaveOpened();
    if (p.revents & POLLIN)
        readMaster();
}
