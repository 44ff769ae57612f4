/*
 * Remembers the one symbolic link it made, together with its target, and deletes it on remove() or
 * on destruction. create() first drops this object's earlier link, replaces any symbolic link
 * already at the path, and records the pair only after QFile::link succeeds.
 */
#include "stablelink.h"

#include <QFile>
#include <QFileInfo>

StableLink::~StableLink()
{
    remove();
}

bool StableLink::create(const QString &linkPath, const QString &target, QString *error)
{
    remove();
    const QFileInfo existing(linkPath);
    if (existing.isSymLink()) {
        QFile::remove(linkPath);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replaced").arg(linkPath);
        return false;
    }
    if (!QFile::link(target, linkPath)) {
        *error = QStringLiteral("cannot create the link %1").arg(linkPath);
        return false;
    }
    m_link = linkPath;
    m_target = target;
    return true;
}

void StableLink::remove()
{
    if (m_link.isEmpty())
        return;
    const QFileInfo info(m_link);
    // A link that someone else has repointed since create() is left in place; only this object's
    // record of it is cleared.
    if (info.isSymLink() && info.symLinkTarget() == m_target)
        QFile::remove(m_link);
    m_link.clear();
    m_target.clear();
}
