/*
 * Puts paths under the site root (VANTOREL_HOME, else the generic data location plus "Vantorel"),
 * each one cleaned; ensureDir also creates the folder.
 */
#include "sitefolder.h"

#include <QDir>
#include <QStandardPaths>

namespace SiteFolder {

QString root()
{
    const QString fromEnv = qEnvironmentVariable("VANTOREL_HOME");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(base + QStringLiteral("/Vantorel"));
}

QString path(const QString &relative)
{
    // cleanPath removes doubled slashes, so a relative path of "a//b" gives root/a/b.
    return QDir::cleanPath(root() + QLatin1Char('/') + relative);
}

QString ensureDir(const QString &relative)
{
    const QString p = path(relative);
    QDir().mkpath(p);
    return p;
}

} // namespace SiteFolder
