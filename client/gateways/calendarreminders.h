#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Reminders from iCalendar files: every alarm (DISPLAY or AUDIO) of an event or task that comes
// due, recurring events expanded, is one reminder whose subject is the SUMMARY. A reminder fires
// once: what has fired (per UID, occurrence and trigger time) is kept in a file across restarts.
//
// A file is read only when it is new or changed (and a day before the span it was read for runs
// out): read() turns it into the sorted reminders of the next two days, on whatever thread the
// caller chooses, and apply() takes that reading. Between readings a check only steps over the
// next due reminders of each file. Pure engine: the caller gives the time of each check; no
// timers, no threads, no widgets.
class CalendarReminders
{
public:
    struct Reminder
    {
        QString key;     // UID, occurrence start and trigger time
        QString subject; // SUMMARY
        QDateTime due;   // the trigger time (UTC)
    };

    // What a calendar file was when it was read: a file that differs is read again.
    struct FileVersion
    {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedMs = 0;
        bool operator==(const FileVersion &) const = default;
        static FileVersion of(const QString &path);
    };

    // One file read over a span of time: its reminders due in (from, until], in order of time.
    struct Reading
    {
        QString path;
        QDateTime from;
        QDateTime until;
        FileVersion version;
        QList<Reminder> reminders;
        QString problem; // why the file gave no reminders; empty when it was read well
    };

    // Files larger than this are not read (a calendar is text; a runaway export is refused).
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;
    // A folder contributes at most this many .ics files.
    static constexpr int MaxFilesPerFolder = 200;
    // Reminders fired more than this long ago are forgotten.
    static constexpr qint64 RememberSecs = 3 * 24 * 3600;
    // A file is read for this far ahead, and read again when less than RenewSecs of it is left.
    static constexpr qint64 AheadSecs = 2 * 24 * 3600;
    static constexpr qint64 RenewSecs = 24 * 3600;

    // firedFile: where fired reminders are remembered ("" keeps them in memory only).
    explicit CalendarReminders(QString firedFile = {});

    // .ics files, or folders whose .ics files are read.
    void setSources(const QStringList &paths) { m_sources = paths; }
    QStringList sources() const { return m_sources; }
    // The .ics files the sources name now.
    QStringList calendarFiles() const;
    // Reminders due after this moment are taken (the catch-up after a start).
    void setStart(const QDateTime &start);

    // The readings needed at now: files new, changed, or read too short a way ahead. Each is
    // marked as being read until apply() takes its reading.
    QList<Reading> readingsNeeded(const QDateTime &now);
    // Reads one file for the span a request names; uses no state of any object, so it may run
    // on another thread.
    static Reading read(Reading request);
    // Takes a reading. Its problem, if any, goes to the problem sink: once for each version of
    // the file, as only a changed file is read again.
    void apply(const Reading &reading);
    // A reading asked for has not been applied yet.
    bool isReading() const;

    // The reminders of the files read that are due up to now and have not fired before, in
    // order of their time; each is remembered as fired. A file that changed is skipped until its
    // new reading is applied, so nothing is missed or fired from an old version.
    QList<Reminder> takeDue(const QDateTime &now);

    // The reminders of one calendar text due in (since, until], fired or not.
    static QList<Reminder> dueIn(const QByteArray &calendar, const QDateTime &since, const QDateTime &until,
                                 QString *why = nullptr);

    void setProblemSink(std::function<void(const QString &)> sink) { m_problem = std::move(sink); }

private:
    struct File
    {
        FileVersion version;  // of the reading applied
        bool read = false;    // a reading was applied
        bool changed = false; // the file on disk differs from the reading applied
        bool reading = false; // a reading is asked for
        QDateTime until;      // the reading covers the time up to here
        QDateTime checked;    // reminders up to here have been taken
        QList<Reminder> reminders;
        qsizetype next = 0; // the first reminder after `checked`
    };

    void loadFired();
    void saveFired(const QDateTime &now);

    QString m_firedFile;
    QStringList m_sources;
    QDateTime m_lastCheck; // files first seen now are taken from here
    QHash<QString, File> m_files;
    QHash<QString, qint64> m_fired; // key -> trigger time (seconds since the epoch, UTC)
    bool m_firedLoaded = false;
    std::function<void(const QString &)> m_problem;
};
