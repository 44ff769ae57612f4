#include "serialbusport.h"

#include "seriallinesettings.h"
#include "serialportpath.h"

#include <QFileInfo>
#include <chrono>
#include <sys/ioctl.h>

namespace {
// A device that exists and that this user may open: a refusal to open it means another
// program holds it.
bool accessible(const QString &device)
{
    const QFileInfo info(device);
    return info.exists() && info.isReadable() && info.isWritable();
}

// What went wrong, in words, before the system's own text. A device that hung up reports a read
// error with whatever the last system call left behind, so a device that is gone is said so.
QString failureText(QSerialPort::SerialPortError error, const QString &systemText, const QString &device)
{
    if (!QFileInfo::exists(device))
        return QStringLiteral("the device is gone");
    QString what;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        what = QStringLiteral("the device is gone");
        break;
    case QSerialPort::PermissionError:
        what = QStringLiteral("access refused");
        break;
    case QSerialPort::ReadError:
        what = QStringLiteral("reading failed");
        break;
    case QSerialPort::WriteError:
        what = QStringLiteral("writing failed");
        break;
    case QSerialPort::ResourceError:
        what = QStringLiteral("the device stopped working");
        break;
    default:
        what = QStringLiteral("error %1").arg(int(error));
        break;
    }
    return systemText.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, systemText);
}

// Bytes the device holds that the port has not taken in yet.
bool deviceHoldsBytes(const QSerialPort &port)
{
    int waiting = 0;
    return ::ioctl(int(port.handle()), FIONREAD, &waiting) == 0 && waiting > 0;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}
} // namespace

SerialBusPort::SerialBusPort(QObject *parent) : QObject(parent)
{
    m_reopen.setInterval(ReopenIntervalMs);
    connect(&m_reopen, &QTimer::timeout, this, &SerialBusPort::tryReopen);
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        if (!m_resting)
            emit readyRead();
    });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialBusPort::onError);
}

SerialBusPort::~SerialBusPort()
{
    m_reopen.stop();
    m_port.close();
}

qint64 SerialBusPort::monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SerialBusPort::setReopenInterval(int ms)
{
    m_reopen.setInterval(qMax(1, ms));
}

SerialBusPort::OpenResult SerialBusPort::open(const QString &configured, const QString &lineSettings,
                                              const QStringList &operatorNames)
{
    const bool wasLost = m_lost;
    close();
    m_configured = configured;
    m_lineSettings = lineSettings;
    m_operatorNames = operatorNames;
    m_error.clear();

    OpenResult result;
    if (!SerialLineSettings::fromText(lineSettings)) {
        result.error = OpenError::Settings;
        result.errorNumber = QSerialPort::UnsupportedOperationError;
        result.device = SerialPortPath::describe(configured, operatorNames);
        result.detail = QStringLiteral("the settings %1 are not a serial port's").arg(lineSettings);
        m_error = result.detail;
        return result;
    }
    // Opened again by hand while lost: what waited too long for it goes first.
    if (wasLost)
        dropStale();
    const QString device = SerialPortPath::resolve(configured, operatorNames);
    if (device.isEmpty()) {
        result.error = OpenError::NotAvailable;
        result.errorNumber = QSerialPort::DeviceNotFoundError;
        result.device = SerialPortPath::describe(configured, operatorNames);
        result.detail = QStringLiteral("the device does not exist");
        m_error = result.detail;
        return result;
    }
    result = openDevice(device);
    if (result.error == OpenError::None)
        reportStale();
    return result;
}

SerialBusPort::OpenResult SerialBusPort::openDevice(const QString &device)
{
    OpenResult result;
    result.device = device;
    m_device = device;
    m_port.setPortName(device);
    m_opening = true;
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_opening = false;
        result.errorNumber = m_port.error();
        result.detail = m_port.errorString();
        if (m_port.error() == QSerialPort::DeviceNotFoundError)
            result.error = OpenError::NotAvailable;
        else if (m_port.error() == QSerialPort::PermissionError && accessible(device))
            result.error = OpenError::InUse;
        else
            result.error = OpenError::Other;
        m_port.clearError();
        m_error = result.detail;
        return result;
    }
    const bool applied = SerialLineSettings::fromText(m_lineSettings)->applyTo(m_port);
    m_opening = false;
    if (!applied) {
        result.error = OpenError::Settings;
        result.errorNumber = m_port.error() == QSerialPort::NoError ? int(QSerialPort::UnsupportedOperationError)
                                                                    : int(m_port.error());
        result.detail = m_port.errorString();
        m_port.close();
        m_port.clearError();
        m_error = result.detail;
        return result;
    }
    // Every byte is handed on as it comes; the owners frame and bound what they keep.
    m_port.setReadBufferSize(0);
    m_resting = false;
    m_lost = false;
    m_failing = false;
    emit opened();
    return result;
}

void SerialBusPort::close()
{
    m_reopen.stop();
    reportStale();
    m_lost = false;
    m_failing = false;
    m_resting = false;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

void SerialBusPort::keepTrying()
{
    if (m_port.isOpen() || m_configured.isEmpty())
        return;
    m_lost = true;
    m_reopen.start();
}

QString SerialBusPort::settingsText() const
{
    return SerialLineSettings::textOf(m_port);
}

qint64 SerialBusPort::write(const QByteArray &bytes)
{
    return m_port.isOpen() && !m_failing ? m_port.write(bytes) : -1;
}

QByteArray SerialBusPort::readAll()
{
    QByteArray bytes = m_port.isOpen() && !m_failing ? m_port.readAll() : QByteArray();
    m_lastRead = bytes.size();
    return bytes;
}

void SerialBusPort::readWaiting()
{
    if (!m_port.isOpen() || m_failing)
        return;
    // Asked first, because a wait that finds nothing reports a time-out as an error.
    if (deviceHoldsBytes(m_port))
        m_port.waitForReadyRead(0);
}

void SerialBusPort::restReading()
{
    if (!m_port.isOpen() || m_failing || m_resting)
        return;
    m_resting = true;
    // A full read buffer is QSerialPort's documented way of leaving the device alone until the
    // buffer is read: it takes in one byte, tells it (unheard here) and stops listening.
    m_port.setReadBufferSize(1);
}

bool SerialBusPort::restAfterRead()
{
    if (m_lastRead < BurstReadBytes)
        restReading();
    return m_resting;
}

bool SerialBusPort::endRest()
{
    if (!m_resting)
        return false;
    m_resting = false;
    if (!m_port.isOpen())
        return false;
    // Unbounded again, the port listens again.
    m_port.setReadBufferSize(0);
    return m_port.bytesAvailable() > 0;
}

void SerialBusPort::resumeReading()
{
    // What waits is taken in from the event loop, not here: an owner that resumes to send waits
    // for the echo of what it is about to queue.
    if (endRest())
        QMetaObject::invokeMethod(this, &SerialBusPort::announceHeldBytes, Qt::QueuedConnection);
}

void SerialBusPort::resumeReadingNow()
{
    // A held byte shows that the port stopped listening: the device's bytes are ours to take.
    // With none held the port still listens, and its own notification tells what comes.
    if (!endRest() || m_failing)
        return;
    if (deviceHoldsBytes(m_port))
        m_port.waitForReadyRead(0); // takes all in behind the held byte; readyRead() follows
    else
        emit readyRead();
}

void SerialBusPort::announceHeldBytes()
{
    if (m_resting || !m_port.isOpen() || m_failing || m_port.bytesAvailable() == 0)
        return;
    // When more waits in the device, the port's own notification takes it in behind the held byte
    // and tells it all at once. Told alone, the held byte would be read and the reader rest again
    // before the rest came in; and a read of ours here would leave that notification, already
    // due, nothing to read, which the port takes for a failed device.
    if (deviceHoldsBytes(m_port))
        return;
    emit readyRead();
}

void SerialBusPort::onError(QSerialPort::SerialPortError error)
{
    // A port without modem-control lines (a pseudo-terminal) refuses the line calls, and a wait
    // that ran out is no failure of the link; errors while opening are open()'s to report.
    if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError ||
        error == QSerialPort::TimeoutError || error == QSerialPort::NotOpenError || m_opening ||
        !m_port.isOpen() || m_failing)
        return;
    m_failing = true;
    m_error = failureText(error, m_port.errorString(), m_device);
    // Closed from the event loop, not from inside the port's own notification that reported it.
    QMetaObject::invokeMethod(this, &SerialBusPort::fail, Qt::QueuedConnection);
}

void SerialBusPort::fail()
{
    if (!m_failing)
        return; // closed or opened again meanwhile
    m_failing = false;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_resting = false;
    m_lost = true;
    m_staleDropped = 0;
    m_reopen.start();
    emit lost(QStringLiteral("Serial port %1 lost: %2; tried again every %3 s")
                  .arg(portName(), m_error, seconds(m_reopen.interval())));
}

void SerialBusPort::tryReopen()
{
    if (m_port.isOpen()) {
        m_reopen.stop();
        return;
    }
    dropStale();
    // Resolved afresh: a link may lead to another device now.
    const QString device = SerialPortPath::resolve(m_configured, m_operatorNames);
    if (device.isEmpty() || openDevice(device).error != OpenError::None)
        return;
    m_reopen.stop();
    emit reopened(QStringLiteral("Serial port %1 open again (%2)").arg(m_configured, device));
    reportStale();
}

void SerialBusPort::dropStale()
{
    if (m_dropper)
        m_staleDropped += m_dropper(monotonicMs() - m_staleAfter);
}

void SerialBusPort::reportStale()
{
    if (m_staleDropped <= 0)
        return;
    const int count = m_staleDropped;
    m_staleDropped = 0;
    const QString text = count == 1 ? QStringLiteral("%1 packet that waited more than %2 s for serial port %3 was "
                                                     "dropped, not sent late")
                                    : QStringLiteral("%1 packets that waited more than %2 s for serial port %3 were "
                                                     "dropped, not sent late");
    emit staleDropped(count, text.arg(count).arg(seconds(m_staleAfter), m_configured));
}

QString SerialBusPort::portName() const
{
    // The configured name, and the device it led to when that differs (a link, a port number).
    if (m_device.isEmpty() || m_device == m_configured)
        return m_configured;
    return QStringLiteral("%1 (%2)").arg(m_configured, m_device);
}
