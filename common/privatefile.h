#pragma once

#include <QString>

// Files that hold a secret (a password, a database login) must belong to the user running the
// program and be readable by no one else, as ssh asks of its keys.
namespace PrivateFile {

// True when path is a regular file of this user without any group or other access; else false
// with the reason, naming the file and what to do.
bool check(const QString &path, QString *why);

} // namespace PrivateFile
