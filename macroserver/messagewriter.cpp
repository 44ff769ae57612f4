/*
 * Encodes each message before taking the lock, then writes it whole under the mutex, resuming
 * after EINTR and after short writes, so concurrent senders never mix bytes. Any other write error
 * marks the writer broken from then on.
 */
#include "messagewriter.h"

#include <cerrno>
#include <unistd.h>

bool MessageWriter::send(const TaskloomMessage &message)
{
    const QByteArray frame = message.encode();
    QMutexLocker lock(&m_mutex);
    if (m_broken)
        return false;
    const char *data = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_broken = true;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool MessageWriter::isBroken() const
{
    QMutexLocker lock(&m_mutex);
    return m_broken;
}
