/*
 * Wraps a PseudoTerminal. Bytes from its master side are appended to m_masterData and emitted
 * again, while the test's own slave descriptor is read through a QSocketNotifier into m_slaveData.
 * The wait methods spin the event loop, which is what lets those handlers run, and the take
 * methods hand the buffers over and empty them.
 */
#include "ptypair.h"

#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

PtyPair::PtyPair()
{
    connect(&m_pty, &PseudoTerminal::received, this, [this](const QByteArray &bytes) {
        m_masterData += bytes;
        emit masterReceived(bytes);
    });
    m_pty.open();
}

PtyPair::~PtyPair()
{
    closeSlave();
}

QByteArray PtyPair::takeMasterData()
{
    return std::exchange(m_masterData, QByteArray());
}

bool PtyPair::waitForMasterData(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_masterData.size() >= count; }, timeoutMs);
}

bool PtyPair::openSlave()
{
    // Closes any earlier descriptor first, so calling openSlave twice neither leaks it nor leaves
    // two notifiers.
    closeSlave();
    // O_NONBLOCK lets readSlave drain the port until read fails with EAGAIN instead of blocking
    // the test.
    m_slave = ::open(m_pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0)
        return false;
    m_slaveNotifier = new QSocketNotifier(m_slave, QSocketNotifier::Read, this);
    connect(m_slaveNotifier, &QSocketNotifier::activated, this, &PtyPair::readSlave);
    return true;
}

void PtyPair::closeSlave()
{
    delete m_slaveNotifier;
    m_slaveNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

bool PtyPair::writeSlave(const QByteArray &bytes)
{
    // True only when one write call took every byte; false when no slave is open.
    return m_slave >= 0 &&
           ::write(m_slave, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

QByteArray PtyPair::takeSlaveData()
{
    return std::exchange(m_slaveData, QByteArray());
}

bool PtyPair::waitForSlaveData(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_slaveData.size() >= count; }, timeoutMs);
}

void PtyPair::readSlave()
{
    char buffer[4096];
    ssize_t n;
    QByteArray got;
    // Reads until the descriptor is empty (0, or an error other than EINTR); an interrupted read
    // is retried.
    while ((n = ::read(m_slave, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            got.append(buffer, n);
    // A wakeup with nothing read emits nothing.
    if (got.isEmpty())
        return;
    m_slaveData += got;
    emit slaveReceived(got);
}
