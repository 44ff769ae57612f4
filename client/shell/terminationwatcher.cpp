/*
 * Carries SIGTERM and SIGINT into the event loop through a file-scope socket pair. The handler
 * writes one byte to one end. A QSocketNotifier on the other end calls readSignal, which drains
 * the byte, records the request and emits terminateRequested. The destructor restores default
 * handling before closing both ends.
 */
#include "terminationwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// File scope, because the signal handler can reach no object; -1 marks that no pair is open.
int signalPair[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPair[0], &byte, 1);
}

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPair) != 0) {
        qWarning("Cannot watch for termination signals: no socket pair");
        return;
    }
    m_notifier = new QSocketNotifier(signalPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);
    install(SIGTERM, onTerminationSignal);
    install(SIGINT, onTerminationSignal);
}

TerminationWatcher::~TerminationWatcher()
{
    install(SIGTERM, SIG_DFL);
    install(SIGINT, SIG_DFL);
    if (signalPair[0] >= 0) {
        ::close(signalPair[0]);
        ::close(signalPair[1]);
        signalPair[0] = signalPair[1] = -1;
    }
}

void TerminationWatcher::readSignal()
{
    char byte = 0;
    // Reading the byte empties the socket, so the notifier does not fire again for the same
    // signal.
    [[maybe_unused]] const ssize_t got = ::read(signalPair[1], &byte, 1);
    m_requested = true;
    emit terminateRequested();
}
