#include "serialportpath.h"

#include <QFileInfo>

namespace {
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath(); // empty when it does not exist
}
} // namespace

namespace SerialPortPath {

QString resolve(const QString &configured, const QStringList &operatorNames, const QString &deviceFolder)
{
    const QString value = configured.trimmed();
    if (value.startsWith(QLatin1Char('/')))
        return canonical(value);

    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 1)
        return QString();

    // An operator's name for the port is the answer even when its device is missing: opening some
    // other port in its place would put the lights on the wrong line.
    const QString named = number <= operatorNames.size() ? operatorNames.at(number - 1).trimmed() : QString();
    if (!named.isEmpty())
        return canonical(named.startsWith(QLatin1Char('/')) ? named
                                                            : deviceFolder + QLatin1Char('/') + named);

    for (const char *family : {"ttyS", "ttyUSB", "ttyACM"}) {
        const QString path =
            canonical(QStringLiteral("%1/%2%3").arg(deviceFolder, QLatin1String(family)).arg(number - 1));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString describe(const QString &configured, const QStringList &operatorNames, const QString &deviceFolder)
{
    const QString value = configured.trimmed();
    if (value.startsWith(QLatin1Char('/')))
        return value;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 1)
        return QStringLiteral("no device (\"%1\" is no port)").arg(value);
    const QString named = number <= operatorNames.size() ? operatorNames.at(number - 1).trimmed() : QString();
    if (!named.isEmpty())
        return named.startsWith(QLatin1Char('/')) ? named : deviceFolder + QLatin1Char('/') + named;
    const QString n = QString::number(number - 1);
    return QStringLiteral("%1/ttyS%2, %1/ttyUSB%2 or %1/ttyACM%2").arg(deviceFolder, n);
}

} // namespace SerialPortPath
