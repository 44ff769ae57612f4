/*
 * Accepts a secret-holding file only if it is a regular file owned by the running user's uid with
 * no group or other permission bits set; otherwise it writes the reason into why, which must
 * therefore not be null.
 */
#include "privatefile.h"

#include <QFileInfo>
#include <unistd.h>

namespace PrivateFile {

bool check(const QString &path, QString *why)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        *why = QStringLiteral("the file %1 does not exist").arg(path);
        return false;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any single group or other bit fails the check, even an execute bit.
    if (info.ownerId() != uint(::getuid()) || (info.permissions() & others)) {
        *why =
            QStringLiteral("the file %1 must belong to this user and be readable by no one else (chmod 600)")
                .arg(path);
        return false;
    }
    return true;
}

} // namespace PrivateFile
