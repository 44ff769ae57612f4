/*
 * Points the site and settings variables into a temporary folder, leaving the environment
 * untouched when that folder cannot be made.
 */
#include "benchsite.h"

void BenchSite::useOffscreenUnlessSet()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

BenchSite::BenchSite()
{
    if (!m_dir.isValid())
        return;
    qputenv("VANTOREL_HOME", m_dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/settings")).toUtf8());
}
