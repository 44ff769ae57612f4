/*
 * Keeps a text note beside a live file, at the live path plus ".keep-backups". The note's presence
 * alone is the mark. set replaces the whole note with a reason line and two fixed lines.
 * addWritten appends one prefixed line per weekday. reason and written parse these lines back.
 */
#include "keepbackupsmark.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Only lines that start with this text are read by written; any other line is ignored there.
const QString WrittenPrefix = QStringLiteral("backup made from it: ");

// A note is a few lines; anything longer is not one this program wrote.
constexpr qint64 MaxNoteBytes = 16 * 1024;

} // namespace

KeepBackupsMark::KeepBackupsMark(const QString &livePath)
    : m_live(livePath), m_path(livePath + QStringLiteral(".keep-backups"))
{
}

bool KeepBackupsMark::isSet() const
{
    return QFileInfo::exists(m_path);
}

bool KeepBackupsMark::set(const QString &reason)
{
    // QSaveFile replaces the note only on commit, so the earlier written list is dropped, and a
    // failed write leaves the old note in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString name = QFileInfo(m_live).fileName();
    const QString text =
        reason + QStringLiteral("\n"
                                "While this file is here, the daily backup does not replace a good backup "
                                "of %1 made before that.\n"
                                "Delete this file once %1 is right again.\n")
                     .arg(name);
    file.write(text.toUtf8());
    return file.commit();
}

void KeepBackupsMark::clear()
{
    QFile::remove(m_path);
}

QStringList KeepBackupsMark::lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Reads at most MaxNoteBytes. A missing or unreadable note gives no lines, so reason is empty
    // and written is empty.
    return QString::fromUtf8(file.read(MaxNoteBytes)).split(QLatin1Char('\n'));
}

QString KeepBackupsMark::reason() const
{
    const QStringList all = lines();
    return all.isEmpty() ? QString() : all.first().trimmed();
}

QStringList KeepBackupsMark::written() const
{
    QStringList days;
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.startsWith(WrittenPrefix))
            days << line.mid(WrittenPrefix.size()).trimmed();
    }
    return days;
}

bool KeepBackupsMark::addWritten(const QString &day)
{
    // A day that is already listed is not appended again: adding "Mon" twice leaves one line.
    if (written().contains(day))
        return true;
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return false;
    return file.write((WrittenPrefix + day + QLatin1Char('\n')).toUtf8()) > 0;
}
