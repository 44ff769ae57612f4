/*
 * Drives an external watchdog process over a local socket. start() connects, launching the
 * watchdog program when no server answers, sends the timeout, host name and warning length, and
 * then pulses it from WatchDogRefresh every PulseMs. Replies are read line by line, and only error
 * replies come out, as monitorEvent warnings. A closed connection or a failed write goes through
 * lose(), which drops the socket and stops the pulses. release() sends Release, closes the socket
 * and marks the object released, so later losses are ignored.
 */
#include "pcwatchdog.h"

#include "siblingprogram.h"
#include "watchdogmessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>

using Kind = WatchDogMessage::Kind;

namespace {
const QString Warning = QStringLiteral("Warning **");
}

PcWatchDog::PcWatchDog(QObject *parent)
    : QObject(parent), m_program(SiblingProgram::path(QStringLiteral("watchdog"))),
      m_serverName(WatchDogMessage::serverName())
{
    // The timer only gets an interval here; nothing starts it until start() switches it on with
    // PulseMs.
    WatchDogRefresh.setInterval(DesignPulseMs);
    connect(&WatchDogRefresh, &QTimer::timeout, this, &PcWatchDog::WatchDogRefresh_Timer);
}

PcWatchDog::~PcWatchDog()
{
    // A client that ends without its shutdown sequence still ends in order here.
    release();
}

void PcWatchDog::start(bool switchedOn)
{
    // The pulses stop first, so with the switch off they stay stopped.
    WatchDogRefresh.stop();
    if (!switchedOn)
        return;
    QString error;
    if (!createObject(&error)) {
        emit monitorEvent(
            Warning, QStringLiteral("The WatchDog could not be started, the PC is not watched: ") + error);
        return;
    }
    send({Kind::TimeOut, QString::number(TimeOutMs)});
    send({Kind::SetHostName, QStringLiteral("Vantorel")});
    send({Kind::SetUserWarningTimeout, QString::number(WarningSeconds)});
    WatchDogRefresh.setInterval(PulseMs);
    WatchDogRefresh.start();
}

bool PcWatchDog::createObject(QString *error)
{
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_serverName);
    // An already running watchdog gets 200 ms to accept.
    if (!m_socket->waitForConnected(200)) {
        // No watchdog of this user yet: start one, as creating the object by its class would.
        // It runs on its own, so that it outlives a client that dies.
        if (!QProcess::startDetached(m_program, {})) {
            *error = m_program + QStringLiteral(" could not be started");
            delete m_socket;
            m_socket = nullptr;
            return false;
        }
        // Each try waits at most 100 ms to connect, then pauses 50 ms, until m_startLimitMs (5 s
        // by default) has passed.
        const QDeadlineTimer deadline(m_startLimitMs);
        for (;;) {
            QCoreApplication::processEvents();
            // abort clears the failed attempt, so the next connectToServer starts from an
            // unconnected socket.
            m_socket->abort();
            m_socket->connectToServer(m_serverName);
            if (m_socket->waitForConnected(100))
                break;
            if (deadline.hasExpired()) {
                *error = QStringLiteral("%1 did not answer on %2 within %3 s")
                             .arg(m_program, m_serverName)
                             .arg(m_startLimitMs / 1000.0);
                delete m_socket;
                m_socket = nullptr;
                return false;
            }
            // The watchdog is still starting: its socket may not even exist yet.
            QEventLoop pause;
            QTimer::singleShot(50, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }
    connect(m_socket, &QLocalSocket::readyRead, this, &PcWatchDog::readReplies);
    // A watchdog that closes its end is reported as lost.
    connect(m_socket, &QLocalSocket::disconnected, this,
            [this] { lose(QStringLiteral("its connection has closed")); });
    return true;
}

bool PcWatchDog::exists() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void PcWatchDog::WatchDogRefresh_Timer()
{
    if (exists())
        send(Kind::WatchDogPulse);
}

void PcWatchDog::send(const WatchDogMessage &message)
{
    // A failed write counts as losing the watchdog. With no socket, messages are dropped without a
    // word.
    if (m_socket && m_socket->write(message.encode()) < 0)
        lose(m_socket->errorString());
}

void PcWatchDog::readReplies()
{
    m_buffer += m_socket->readAll();
    for (;;) {
        // Replies end with a newline; a partial line stays in the buffer until the rest arrives.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        const std::optional<WatchDogMessage> reply = WatchDogMessage::decode(m_buffer.left(end), nullptr);
        m_buffer.remove(0, end + 1);
        if (reply && reply->kind() == Kind::Error) {
            emit monitorEvent(
                Warning,
                QStringLiteral("WatchDog: %1 failed: %2").arg(reply->errorMethod(), reply->errorReason()));
        }
    }
    // A remainder longer than MaxLineLength that still has no newline is thrown away, so the
    // buffer cannot grow without bound.
    if (m_buffer.size() > WatchDogMessage::MaxLineLength)
        m_buffer.clear();
}

void PcWatchDog::lose(const QString &reason)
{
    // After a release, or once the socket is already gone, nothing is reported, so each connection
    // warns at most once.
    if (m_released || !m_socket)
        return;
    // Said once: pulsing a watchdog that is gone would only fail on every tick.
    WatchDogRefresh.stop();
    // Detaching our slots first stops the socket's later disconnected signal from calling lose
    // again.
    m_socket->disconnect(this);
    // deleteLater, because lose can run inside one of the socket's own signals.
    m_socket->deleteLater();
    m_socket = nullptr;
    emit monitorEvent(Warning,
                      QStringLiteral("The WatchDog has ended (%1): the PC is no longer watched").arg(reason));
}

void PcWatchDog::release()
{
    WatchDogRefresh.stop();
    if (!m_socket || m_released)
        return;
    // The flag is set before the close, so no loss can be reported while it runs.
    m_released = true;
    m_socket->disconnect(this);
    if (m_socket->state() == QLocalSocket::ConnectedState) {
        // Release goes only to a live connection, which gets up to a second to flush it before
        // closing.
        m_socket->write(WatchDogMessage(Kind::Release).encode());
        m_socket->waitForBytesWritten(1000);
        m_socket->disconnectFromServer();
    }
    delete m_socket;
    m_socket = nullptr;
}
