#include "singleinstance.h"

#include "sitefolder.h"

#include <QDir>

const QString SingleInstance::Refusal =
    QStringLiteral("Vantorel is already running on this computer, you can not run two sessions");

SingleInstance::SingleInstance() : m_lock(lockPath())
{
    // A lock left by a client that died is taken over once its process is gone.
    m_lock.setStaleLockTime(0);
}

QString SingleInstance::lockPath()
{
    return SiteFolder::path(QStringLiteral("vantorel.lock"));
}

bool SingleInstance::tryAcquire()
{
    QDir().mkpath(SiteFolder::root());
    return m_lock.tryLock(0);
}

void SingleInstance::release()
{
    m_lock.unlock();
}
