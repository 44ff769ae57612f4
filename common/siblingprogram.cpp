/*
 * Builds another program's path from VANTOREL_BIN_DIR when set, else the running program's folder.
 */
#include "siblingprogram.h"

#include <QCoreApplication>

QString SiblingProgram::path(const QString &name)
{
    QString dir = qEnvironmentVariable("VANTOREL_BIN_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return dir + QLatin1Char('/') + name;
}
