/*
 * Turns a configured port text into a device path. Operator names are used first, then the first
 * device that exists among three stems.
 */
#include "serialportpath.h"

#include "numbertext.h"

#include <QFileInfo>

// TO BE REPLACED by common/serialportpath.cpp (see the header).
namespace SerialPortPath {

QString resolve(const QString &configured, const QStringList &operatorNames)
{
    const QString text = configured.trimmed();
    if (text.startsWith(QLatin1Char('/')))
        return text;
    const int n = NumberText::leadingInt(text);
    // A text without a leading number, or with 0 or a negative number, gives an empty path.
    if (n < 1)
        return {};
    // An empty operator name falls through to the device search.
    if (n <= operatorNames.size() && !operatorNames.at(n - 1).isEmpty())
        return operatorNames.at(n - 1);
    const QString index = QString::number(n - 1);
    // For example, "2" gives index 1, which tries /dev/ttyS1, then /dev/ttyUSB1, then
    // /dev/ttyACM1.
    for (const char *stem : {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"}) {
        const QString path = QLatin1String(stem) + index;
        if (QFileInfo::exists(path))
            return path;
    }
    // When none of them exists, the ttyS path is returned so that the open reports it as missing.
    return QStringLiteral("/dev/ttyS") + index;
}

} // namespace SerialPortPath
