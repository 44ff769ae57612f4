/*
 * Opens a QSerialPort by path and line settings, and sorts each failure into an OpenError while
 * keeping its text for errorString. Reads, writes and readyRead pass straight through to the
 * QSerialPort. A resource error on an open port closes it and emits lost once.
 */
#include "serialbusport.h"

#include "seriallinesettings.h"

SerialBusPort::SerialBusPort(QObject *parent) : BusPort(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &BusPort::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialBusPort::onError);
}

BusPort::OpenError SerialBusPort::open(const QString &devicePath, const QString &lineSettings)
{
    // Reopening always starts from a closed port, so a change of path or settings begins clean.
    close();
    m_error.clear();
    m_path = devicePath;
    m_port.setPortName(devicePath);
    const std::optional<SerialLineSettings> line = SerialLineSettings::fromText(lineSettings);
    // Settings are checked before the path, so bad settings are reported as Settings even when no
    // path is given.
    if (!line) {
        m_error = QStringLiteral("The line settings \"%1\" are incomplete or not valid").arg(lineSettings);
        return OpenError::Settings;
    }
    if (devicePath.isEmpty()) {
        m_error = QStringLiteral("No such serial port on this PC");
        return OpenError::NotAvailable;
    }
    // PermissionError becomes InUse, a missing device becomes NotAvailable, and any other failure
    // becomes Other.
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = m_port.errorString();
        switch (m_port.error()) {
        case QSerialPort::PermissionError:
            return OpenError::InUse;
        case QSerialPort::DeviceNotFoundError:
            return OpenError::NotAvailable;
        default:
            return OpenError::Other;
        }
    }
    // A port that refuses the settings is closed again, so isOpen() is false after every failed
    // open.
    if (!line->applyTo(m_port)) {
        m_error = m_port.errorString();
        m_port.close();
        return OpenError::Settings;
    }
    // A read buffer size of 0 lets QSerialPort buffer without limit, so bytes are not lost while
    // they wait for a reader.
    m_port.setReadBufferSize(0);
    emit opened();
    return OpenError::None;
}

void SerialBusPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool SerialBusPort::isOpen() const
{
    return m_port.isOpen();
}

qint64 SerialBusPort::write(const QByteArray &bytes)
{
    return m_port.write(bytes);
}

QByteArray SerialBusPort::readAll()
{
    return m_port.readAll();
}

qint64 SerialBusPort::bytesAvailable() const
{
    return m_port.bytesAvailable();
}

void SerialBusPort::onError(QSerialPort::SerialPortError error)
{
    // A port without modem-control lines (a pseudo-terminal) refuses the line calls; that is no
    // failure of the link.
    if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError ||
        error == QSerialPort::TimeoutError)
        return;
    // The open-port check makes a second ResourceError after the close emit nothing.
    if (error == QSerialPort::ResourceError && m_port.isOpen()) {
        m_error = m_port.errorString();
        m_port.close();
        emit lost(m_error);
    }
}
