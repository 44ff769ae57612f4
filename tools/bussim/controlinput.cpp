/*
 * Splits the bytes read from a descriptor watched by a socket notifier into trimmed UTF-8 lines
 * and emits each one. At end of input or on a read error it emits any last unterminated line, then
 * signals the end.
 */
#include "controlinput.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

ControlInput::ControlInput(int fd, QObject *parent)
    : QObject(parent), m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlInput::readAvailable);
}

void ControlInput::readAvailable()
{
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // EAGAIN means the notifier fired with nothing to read, and the stream is still alive.
    if (n < 0 && errno == EAGAIN)
        return;
    if (n > 0)
        m_buffer.append(buffer, n);
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        emit lineReceived(QString::fromUtf8(line).trimmed());
    }
    if (n <= 0) {
        m_notifier->setEnabled(false);
        if (!m_buffer.trimmed().isEmpty())
            emit lineReceived(QString::fromUtf8(m_buffer).trimmed());
        m_buffer.clear();
        emit ended();
    }
}
