#pragma once

#include <QString>

// The folder that holds a site's databases, backups, drawings and import files:
// $VANTOREL_HOME when set, else the per-user data location (~/.local/share/Vantorel).
namespace SiteFolder {

QString root();
// A path inside the site folder ("master/vantorel.db"); creates nothing.
QString path(const QString &relative);
// Creates the folder (and its parents) inside the site folder; returns its path.
QString ensureDir(const QString &relative);

// Well-known places.
inline QString masterDir() { return ensureDir(QStringLiteral("master")); }
inline QString backupDir() { return ensureDir(QStringLiteral("SystemBackup")); }

} // namespace SiteFolder
