#include "serialbusport.h"

SerialBusPort::SerialBusPort(QObject *parent)
    : BusPort(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &BusPort::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialBusPort::onError);
}

bool SerialBusPort::parseLineSettings(const QString &text, LineSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    out.baud = parts.at(0).trimmed().toInt(&ok);
    if (!ok || out.baud <= 0)
        return false;
    const QString parity = parts.at(1).trimmed().toLower();
    if (parity.isEmpty())
        return false;
    switch (parity.front().toLatin1()) {
    case 'n':
        out.parity = QSerialPort::NoParity;
        break;
    case 'e':
        out.parity = QSerialPort::EvenParity;
        break;
    case 'o':
        out.parity = QSerialPort::OddParity;
        break;
    case 'm':
        out.parity = QSerialPort::MarkParity;
        break;
    case 's':
        out.parity = QSerialPort::SpaceParity;
        break;
    default:
        return false;
    }
    const int bits = parts.at(2).trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    out.dataBits = QSerialPort::DataBits(bits);
    const QString stop = parts.at(3).trimmed();
    if (stop == QLatin1String("1"))
        out.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

BusPort::OpenError SerialBusPort::open(const QString &devicePath, const QString &lineSettings)
{
    close();
    m_error.clear();
    m_path = devicePath;
    m_port.setPortName(devicePath);
    LineSettings line;
    if (!parseLineSettings(lineSettings, line)) {
        m_error = QStringLiteral("The line settings \"%1\" are incomplete or not valid").arg(lineSettings);
        return OpenError::Settings;
    }
    if (devicePath.isEmpty()) {
        m_error = QStringLiteral("No such serial port on this PC");
        return OpenError::NotAvailable;
    }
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
    const bool applied = m_port.setBaudRate(line.baud) && m_port.setParity(line.parity) &&
                         m_port.setDataBits(line.dataBits) && m_port.setStopBits(line.stopBits) &&
                         m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        m_error = m_port.errorString();
        m_port.close();
        return OpenError::Settings;
    }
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
    if (error == QSerialPort::ResourceError && m_port.isOpen()) {
        m_error = m_port.errorString();
        m_port.close();
        emit lost(m_error);
    }
}
