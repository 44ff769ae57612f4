/*
 * Converts between QSerialPort line parameters and settings text. fromText splits on commas for
 * fromParts, which rejects the whole set if any one part is invalid. applyTo pushes the result
 * onto a port, and textOf renders a port back into the same four-part form through the letter and
 * stop-bit helpers.
 */
#include "seriallinesettings.h"

#include "numbertext.h"

#include <QStringList>

namespace {
std::optional<QSerialPort::Parity> parityOf(const QString &text)
{
    const QString first = text.trimmed().left(1).toLower();
    // Only the first letter counts, case-insensitively, so " Even" and "e" both give EvenParity.
    // An empty or blank text maps to '\0' and is rejected.
    switch (first.isEmpty() ? '\0' : first.at(0).toLatin1()) {
    case 'n':
        return QSerialPort::NoParity;
    case 'e':
        return QSerialPort::EvenParity;
    case 'o':
        return QSerialPort::OddParity;
    case 'm':
        return QSerialPort::MarkParity;
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

QChar parityLetter(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity:
        return QLatin1Char('e');
    case QSerialPort::OddParity:
        return QLatin1Char('o');
    case QSerialPort::MarkParity:
        return QLatin1Char('m');
    case QSerialPort::SpaceParity:
        return QLatin1Char('s');
    default:
        return QLatin1Char('n');
    }
}

std::optional<QSerialPort::StopBits> stopBitsOf(const QString &text)
{
    const QString t = text.trimmed();
    // Only exact matches after trimming are accepted, so "1.0" or "2 bits" give nullopt.
    if (t == QLatin1String("1"))
        return QSerialPort::OneStop;
    if (t == QLatin1String("1.5"))
        return QSerialPort::OneAndHalfStop;
    if (t == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return std::nullopt;
}

QString stopBitsText(QSerialPort::StopBits bits)
{
    switch (bits) {
    case QSerialPort::OneAndHalfStop:
        return QStringLiteral("1.5");
    case QSerialPort::TwoStop:
        return QStringLiteral("2");
    default:
        return QStringLiteral("1");
    }
}
} // namespace

std::optional<SerialLineSettings> SerialLineSettings::fromParts(const QString &baud, const QString &parity,
                                                                const QString &dataBits,
                                                                const QString &stopBits)
{
    SerialLineSettings s;
    s.baud = NumberText::leadingInt(baud);
    const int bits = NumberText::leadingInt(dataBits);
    const auto p = parityOf(parity);
    const auto stop = stopBitsOf(stopBits);
    // A baud of zero or less, or data bits outside 5 to 8, rejects the whole set rather than
    // falling back to the defaults.
    if (s.baud <= 0 || bits < 5 || bits > 8 || !p || !stop)
        return std::nullopt;
    s.dataBits = QSerialPort::DataBits(bits);
    s.parity = *p;
    s.stopBits = *stop;
    return s;
}

std::optional<SerialLineSettings> SerialLineSettings::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Exactly four comma-separated parts are required, so "9600,n,8" or a trailing comma fails
    // here.
    if (parts.size() != 4)
        return std::nullopt;
    return fromParts(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
}

bool SerialLineSettings::applyTo(QSerialPort &port) const
{
    // The && chain stops at the first setter that refuses, leaving the later settings unapplied.
    return port.setBaudRate(baud) && port.setDataBits(dataBits) && port.setParity(parity) &&
           port.setStopBits(stopBits) && port.setFlowControl(QSerialPort::NoFlowControl);
}

QString SerialLineSettings::textOf(const QSerialPort &port)
{
    // Parity or stop-bit values without a letter or text of their own fall back to 'n' and "1" in
    // the helpers.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(port.baudRate())
        .arg(parityLetter(port.parity()))
        .arg(int(port.dataBits()))
        .arg(stopBitsText(port.stopBits()));
}
