/*
 * Locates the drawings folder under the site folder and copies chosen drawings into it. Stored
 * names are cut to their last path part, so rows holding full paths and rows holding bare names
 * lead to the same file. wouldReplaceOther compares contents by SHA-256 digest, so the caller can
 * ask before copyIn overwrites a file.
 */
#include "plandrawings.h"

#include "sitefolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PlanDrawings {

namespace {
const QString FolderName = QStringLiteral("Planview Drawings");

QByteArray digest(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty digest, so two unreadable files compare equal.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}
} // namespace

QString folder()
{
    return SiteFolder::ensureDir(FolderName);
}

QString absolutePath(const QString &relative)
{
    return QDir(folder()).filePath(relative);
}

QString fileName(const QString &stored)
{
    // Both separators are looked for, so "C:\a\b.wmf" and "a/b.wmf" both give "b.wmf"; with
    // neither, the cut is -1 and the whole name is kept.
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return stored.mid(cut + 1);
}

QString relativeName(const QString &stored)
{
    return fileName(stored.trimmed());
}

bool wouldReplaceOther(const QString &source)
{
    const QFileInfo from(source);
    const QFileInfo to(absolutePath(from.fileName()));
    // A target that does not exist yet, or is the source itself reached by another path, is no
    // replacement.
    if (!to.exists() || from.canonicalFilePath() == to.canonicalFilePath())
        return false;
    return digest(from.absoluteFilePath()) != digest(to.absoluteFilePath());
}

bool copyIn(const QString &source, QString *relative, QString *error)
{
    const QFileInfo from(source);
    const QString target = absolutePath(from.fileName());
    *relative = from.fileName();
    if (!from.isFile()) {
        *error = QStringLiteral("The file \"%1\" does not exist").arg(source);
        return false;
    }
    // A source already inside the folder is not copied onto itself.
    if (QFileInfo(target).canonicalFilePath() == from.canonicalFilePath())
        return true;
    // Copy beside the target first, so that a failed copy leaves the old drawing whole.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(from.absoluteFilePath());
    if (!in.copy(part)) {
        *error = in.errorString();
        return false;
    }
    // The old target is removed only after the copy beside it succeeded, since QFile::rename does
    // not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        *error = QStringLiteral("The drawing could not be written to %1").arg(target);
        return false;
    }
    return true;
}

} // namespace PlanDrawings
