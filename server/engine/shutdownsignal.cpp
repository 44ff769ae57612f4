/*
 * Turns SIGTERM and SIGINT into the requested signal through a socket pair. The handler writes one
 * byte to one end, the notifier on the other end wakes the event loop, and readPipe takes the byte
 * and emits.
 */
#include "shutdownsignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// At file scope because the static handler has no object to reach.
int pipeEnds[2] = {-1, -1};
} // namespace

ShutdownSignal::ShutdownSignal(QObject *parent)
    : QObject(parent)
{
    // If this fails, no handler is installed and both signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignal::readPipe);
    struct sigaction action = {};
    action.sa_handler = &ShutdownSignal::handle;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted rather than failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

ShutdownSignal::~ShutdownSignal()
{
    // The handlers are reset before the ends are closed, so a late signal cannot write to a closed
    // descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int &fd : pipeEnds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ShutdownSignal::handle(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
}

void ShutdownSignal::readPipe()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(pipeEnds[1], &byte, 1);
    emit requested();
}
