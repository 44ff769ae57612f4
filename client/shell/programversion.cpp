/*
 * Builds the version text by filling the three version macros, in order, into one fixed pattern.
 */
#include "programversion.h"

namespace ProgramVersion {

QString text()
{
    return QStringLiteral("v%1.%2  build %3")
        .arg(VANTOREL_VERSION_MAJOR)
        .arg(VANTOREL_VERSION_MINOR)
        .arg(VANTOREL_VERSION_BUILD);
}

} // namespace ProgramVersion
