#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Reminders from iCalendar files: every alarm (DISPLAY or AUDIO) of an event or task that comes
// due, recurring events expanded, is one reminder whose subject is the SUMMARY. A reminder fires
// once: what has fired (per UID, occurrence and trigger time) is kept in a file across restarts.
// Pure engine: the caller gives the time of each check; no timers, no widgets.
class CalendarReminders
{
public:
    struct Reminder
    {
        QString key;     // UID, occurrence start and trigger time
        QString subject; // SUMMARY
        QDateTime due;   // the trigger time (UTC)
    };

    // Files larger than this are not read (a calendar is text; a runaway export is refused).
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;
    // A folder contributes at most this many .ics files.
    static constexpr int MaxFilesPerFolder = 200;
    // Reminders fired more than this long ago are forgotten.
    static constexpr qint64 RememberSecs = 3 * 24 * 3600;

    // firedFile: where fired reminders are remembered ("" keeps them in memory only).
    explicit CalendarReminders(QString firedFile = {});

    // .ics files, or folders whose .ics files are read.
    void setSources(const QStringList &paths) { m_sources = paths; }
    QStringList sources() const { return m_sources; }
    // The .ics files the sources name now.
    QStringList calendarFiles() const;

    // The reminders due in (since, until] that have not fired before, in order of their time;
    // each is remembered as fired. Problems (unreadable file, bad calendar) go to problem().
    QList<Reminder> takeDue(const QDateTime &since, const QDateTime &until);

    // The reminders of one calendar text due in (since, until], fired or not.
    static QList<Reminder> dueIn(const QByteArray &calendar, const QDateTime &since, const QDateTime &until,
                                 QString *why = nullptr);

    void setProblemSink(std::function<void(const QString &)> sink) { m_problem = std::move(sink); }

private:
    void loadFired();
    void saveFired(const QDateTime &now);

    QString m_firedFile;
    QStringList m_sources;
    QHash<QString, qint64> m_fired; // key -> trigger time (seconds since the epoch, UTC)
    bool m_firedLoaded = false;
    std::function<void(const QString &)> m_problem;
};
