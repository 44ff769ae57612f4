#pragma once

#include <QString>
#include <QStringList>

// The note beside a live database (master/<name>.keep-backups) that says it is not known to be
// good: it was rebuilt from the blank template while backups of it existed, or it was found not
// to be a database of this system. While the note is there, the daily backup does not replace a
// good backup made before it with a copy of the doubtful file: the last good one stays until the
// operator deletes the note. The note also lists the weekday backups written from the doubtful
// file since, which are its own and rotate as usual.
class KeepBackupsMark
{
public:
    explicit KeepBackupsMark(const QString &livePath);

    QString path() const { return m_path; }
    bool isSet() const;
    // Starts a new note: what happened to the live file (one sentence), its earlier list dropped.
    bool set(const QString &reason);
    void clear();

    // The sentence the note was started with.
    QString reason() const;
    // Weekday names ("Mon") of the backups written from the doubtful file.
    QStringList written() const;
    bool addWritten(const QString &day);

private:
    QStringList lines() const;

    QString m_live;
    QString m_path;
};
