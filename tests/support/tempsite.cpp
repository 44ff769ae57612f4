/*
 * Points VANTOREL_HOME at a temporary folder and restores it afterwards. An unset variable is told
 * apart from an empty one, so an unset variable is removed again rather than left empty.
 */
#include "tempsite.h"

#include "clock.h"

#include <QDir>

TempSite::TempSite()
{
    m_hadPrevious = qEnvironmentVariableIsSet("VANTOREL_HOME");
    m_previous = qgetenv("VANTOREL_HOME");
    qputenv("VANTOREL_HOME", m_dir.path().toUtf8());
}

TempSite::~TempSite()
{
    if (m_hadPrevious)
        qputenv("VANTOREL_HOME", m_previous);
    else
        qunsetenv("VANTOREL_HOME");
}

QString TempSite::path(const QString &relative) const
{
    return QDir::cleanPath(m_dir.path() + QLatin1Char('/') + relative);
}

FakeClockGuard::FakeClockGuard(const QDateTime &moment)
{
    Clock::setFake(moment);
}

FakeClockGuard::~FakeClockGuard()
{
    Clock::clearFake();
}
