/*
 * Keeps one client per site folder with a QLockFile on a file there. tryAcquire makes the folder
 * and takes the lock without waiting. After a failure, refusal tells another running client apart
 * from a site folder that cannot hold the lock. release lets the lock go.
 */
#include "singleinstance.h"

#include "sitefolder.h"

#include <QDir>
#include <QFileInfo>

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

QString SingleInstance::refusal() const
{
    // LockFailedError means another live process holds the lock; every other error is explained by
    // the state of the site folder below.
    if (m_lock.error() == QLockFile::LockFailedError)
        return Refusal;
    const QString root = SiteFolder::root();
    const QFileInfo folder(root);
    QString why;
    // For a missing folder, an existing parent or a directory at its path gives the plain message;
    // otherwise the message says a file blocks the path.
    if (!folder.exists())
        why = folder.dir().exists() || QFileInfo(folder.path()).isDir()
                  ? QStringLiteral("it does not exist and could not be made")
                  : QStringLiteral("it does not exist and could not be made (a file stands in its path)");
    else if (!folder.isDir())
        why = QStringLiteral("it is a file, not a folder");
    else if (!folder.isWritable())
        why = QStringLiteral("it is read-only for this user");
    else
        why = QStringLiteral("the lock file %1 could not be written").arg(lockPath());
    return QStringLiteral("Vantorel cannot start on the site folder %1: %2.").arg(root, why);
}

bool SingleInstance::tryAcquire()
{
    // The folder is made first so that a new site folder can take the lock; tryLock(0) returns at
    // once instead of waiting.
    QDir().mkpath(SiteFolder::root());
    return m_lock.tryLock(0);
}

void SingleInstance::release()
{
    m_lock.unlock();
}
