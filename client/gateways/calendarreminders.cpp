/*
 * Turns iCalendar files into reminders that fire once, in three stages. readingsNeeded() picks the
 * files to read and marks them, the static read() and dueIn() parse a file with libical into
 * sorted reminders for a window, and apply() stores that reading in the file's File entry.
 * takeDue() then walks each file's sorted list from next up to now, skips keys already in m_fired,
 * and persists m_fired through saveFired. Each file's checked time only moves forward, and the
 * fired keys survive restarts through the fired file.
 */
#include "calendarreminders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>
#include <libical/ical.h>
#include <limits>

namespace {

// One VALARM trigger: either a fixed moment or an offset from the start or end of each occurrence.
struct Alarm
{
    bool absolute = false;
    qint64 absoluteAt = 0;     // UTC seconds, for an absolute trigger
    qint64 offsetSecs = 0;     // for a relative trigger
    bool relatedToEnd = false; // RELATED=END
};

QDateTime utc(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
}

// An iCalendar time as seconds since the epoch: UTC and zoned times as they say, floating
// times (no zone) in the PC's own zone.
qint64 secondsOf(icaltimetype t)
{
    // A null time gives 0.
    if (icaltime_is_null_time(t))
        return 0;
    if (icaltime_is_utc(t) || t.zone)
        return qint64(icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone()));
    const QDate date(t.year, t.month, t.day);
    // A date without a time counts from midnight.
    const QTime time = t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second);
    return QDateTime(date, time).toSecsSinceEpoch();
}

QList<Alarm> alarmsOf(icalcomponent *component)
{
    QList<Alarm> alarms;
    for (icalcomponent *a = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
        icalproperty *action = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY);
        if (!action)
            continue;
        const icalproperty_action kind = icalproperty_get_action(action);
        // Only DISPLAY and AUDIO alarms with a trigger become reminders; other actions are
        // skipped.
        if (kind != ICAL_ACTION_DISPLAY && kind != ICAL_ACTION_AUDIO)
            continue;
        icalproperty *trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype tr = icalproperty_get_trigger(trigger);
        Alarm alarm;
        if (!icaltime_is_null_time(tr.time)) {
            alarm.absolute = true;
            alarm.absoluteAt = secondsOf(tr.time);
        } else {
            // The offset is in signed seconds, e.g. TRIGGER:-PT15M gives -900, 15 minutes before.
            alarm.offsetSecs = icaldurationtype_as_int(tr.duration);
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            alarm.relatedToEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
        }
        alarms.append(alarm);
    }
    return alarms;
}

struct Expansion
{
    QList<QPair<qint64, qint64>> occurrences; // start, end
};

// Callback for icalcomponent_foreach_recurrence; span holds each occurrence's start and end in
// epoch seconds.
void collectOccurrence(icalcomponent *, struct icaltime_span *span, void *data)
{
    auto *e = static_cast<Expansion *>(data);
    // A rule that would run away inside the window is cut short.
    if (e->occurrences.size() < 10000)
        e->occurrences.append({qint64(span->start), qint64(span->end)});
}

QString summaryOf(icalcomponent *component)
{
    const char *summary = icalcomponent_get_summary(component);
    return summary ? QString::fromUtf8(summary) : QString();
}

QString uidOf(icalcomponent *component)
{
    const char *uid = icalcomponent_get_uid(component);
    return uid ? QString::fromUtf8(uid) : QString();
}

void remindersOf(icalcomponent *component, qint64 since, qint64 until,
                 QList<CalendarReminders::Reminder> &out)
{
    const QList<Alarm> alarms = alarmsOf(component);
    if (alarms.isEmpty())
        return;
    // The key is stored one per line with a tab before the time: neither may appear in it.
    QString uid = uidOf(component);
    uid.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    uid.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString subject = summaryOf(component);
    const icaltimetype dtstart = icalcomponent_get_dtstart(component);
    // An RRULE or RDATE means the event is expanded into occurrences; otherwise DTSTART alone is
    // used.
    const bool recurring = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) ||
                           icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);

    for (const Alarm &alarm : alarms) {
        const auto add = [&](qint64 due, qint64 occurrence) {
            // The window excludes since, so a reminder due exactly there was taken by the previous
            // window. The key joins uid, occurrence start and due time, e.g. "abc|1000|100".
            if (due > since && due <= until)
                out.append({QStringLiteral("%1|%2|%3").arg(uid).arg(occurrence).arg(due), subject, utc(due)});
        };
        if (alarm.absolute) {
            // An absolute trigger names one moment, recurring or not.
            add(alarm.absoluteAt, secondsOf(dtstart));
            continue;
        }
        // A start-related trigger needs a DTSTART to count from.
        if (icaltime_is_null_time(dtstart) && !alarm.relatedToEnd)
            continue;
        // Occurrences whose trigger can fall in (since, until].
        const qint64 from = since - alarm.offsetSecs - 1;
        const qint64 to = until - alarm.offsetSecs + 1;
        if (!recurring) {
            const qint64 start = secondsOf(dtstart);
            // An event without DTEND ends at its start, so an end-related trigger then counts from
            // the start.
            qint64 end = start;
            const icaltimetype dtend = icalcomponent_get_dtend(component);
            if (!icaltime_is_null_time(dtend))
                end = secondsOf(dtend);
            add((alarm.relatedToEnd ? end : start) + alarm.offsetSecs, start);
            continue;
        }
        Expansion e;
        // Long events are found through their end: widen the window by a day on the left.
        const icaltimetype a =
            icaltime_from_timet_with_zone(time_t(from - 24 * 3600), 0, icaltimezone_get_utc_timezone());
        const icaltimetype b = icaltime_from_timet_with_zone(time_t(to), 0, icaltimezone_get_utc_timezone());
        // The window is passed in UTC; each occurrence span comes back in epoch seconds.
        icalcomponent_foreach_recurrence(component, a, b, collectOccurrence, &e);
        for (const auto &[start, end] : std::as_const(e.occurrences))
            add((alarm.relatedToEnd ? end : start) + alarm.offsetSecs, start);
    }
}

} // namespace

CalendarReminders::CalendarReminders(QString firedFile) : m_firedFile(std::move(firedFile)) {}

QStringList CalendarReminders::calendarFiles() const
{
    QStringList files;
    for (const QString &source : m_sources) {
        const QFileInfo info(source);
        if (info.isDir()) {
            // A folder gives its .ics or .ICS files in name order, at most MaxFilesPerFolder of
            // them.
            const QFileInfoList entries = QDir(source).entryInfoList(
                {QStringLiteral("*.ics"), QStringLiteral("*.ICS")}, QDir::Files, QDir::Name);
            for (int i = 0; i < entries.size() && i < MaxFilesPerFolder; ++i)
                files.append(entries.at(i).absoluteFilePath());
        } else {
            files.append(info.absoluteFilePath());
        }
    }
    // A file named both directly and through its folder is read only once.
    files.removeDuplicates();
    return files;
}

QList<CalendarReminders::Reminder> CalendarReminders::dueIn(const QByteArray &calendar,
                                                            const QDateTime &since, const QDateTime &until,
                                                            QString *why)
{
    QList<Reminder> out;
    icalcomponent *root = icalparser_parse_string(calendar.constData());
    // Text libical cannot parse gives no reminders and the reason in why.
    if (!root) {
        if (why)
            *why = QStringLiteral("not an iCalendar text");
        return out;
    }
    const qint64 from = since.toSecsSinceEpoch();
    const qint64 to = until.toSecsSinceEpoch();
    const auto visit = [&](icalcomponent *c) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
            remindersOf(c, from, to, out);
    };
    // Inside a VCALENDAR, only its direct children are visited; a bare VEVENT or VTODO is visited
    // itself.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
            visit(c);
    } else {
        visit(root);
    }
    icalcomponent_free(root);
    // The stable sort keeps reminders due at the same time in the order the file gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Reminder &a, const Reminder &b) { return a.due < b.due; });
    return out;
}

CalendarReminders::FileVersion CalendarReminders::FileVersion::of(const QString &path)
{
    const QFileInfo info(path);
    // A missing file gives the default version (size -1), which differs from any version read from
    // disk.
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void CalendarReminders::setStart(const QDateTime &start)
{
    m_lastCheck = start;
    // Every file is forgotten, so each is read again and taken from start.
    m_files.clear();
}

QList<CalendarReminders::Reading> CalendarReminders::readingsNeeded(const QDateTime &now)
{
    const QStringList files = calendarFiles();
    for (auto it = m_files.begin(); it != m_files.end();)
        it = files.contains(it.key()) ? std::next(it) : m_files.erase(it);
    if (!m_lastCheck.isValid())
        m_lastCheck = now;
    QList<Reading> needed;
    for (const QString &path : files) {
        auto it = m_files.find(path);
        if (it == m_files.end()) {
            it = m_files.insert(path, File());
            // A newly seen file takes reminders from the last check, not from its first reading.
            it->checked = m_lastCheck;
        }
        File &f = *it;
        if (f.reading)
            continue;
        f.changed = f.read && FileVersion::of(path) != f.version;
        // An unchanged file is skipped while at least RenewSecs of its span are left. If it was
        // read until T+48h, it is read again only after T+24h.
        if (f.read && !f.changed && now.addSecs(RenewSecs) <= f.until)
            continue;
        f.reading = true;
        Reading request;
        request.path = path;
        request.from = f.checked;
        // The span runs from where reminders were last taken to AheadSecs past the later of now
        // and that point.
        request.until = std::max(now, f.checked).addSecs(AheadSecs);
        needed.append(request);
    }
    m_lastCheck = std::max(m_lastCheck, now);
    return needed;
}

CalendarReminders::Reading CalendarReminders::read(Reading request)
{
    // The version is taken before the text: a save while reading makes the next check read again.
    request.version = FileVersion::of(request.path);
    request.reminders.clear();
    QFile file(request.path);
    // A missing file has size -1, passes this check, and is reported when open fails.
    if (request.version.size > MaxFileBytes) {
        request.problem = QStringLiteral("%1 is larger than %2 MB and is not read")
                              .arg(request.path)
                              .arg(MaxFileBytes >> 20);
    } else if (!file.open(QIODevice::ReadOnly)) {
        request.problem = QStringLiteral("%1 cannot be read: %2").arg(request.path, file.errorString());
    } else {
        QString why;
        request.reminders = dueIn(file.readAll(), request.from, request.until, &why);
        if (!why.isEmpty())
            request.problem = QStringLiteral("%1: %2").arg(request.path, why);
    }
    return request;
}

void CalendarReminders::apply(const Reading &reading)
{
    const auto it = m_files.find(reading.path);
    if (it == m_files.end())
        return; // no longer one of the calendars
    File &f = *it;
    f.reading = false;
    f.read = true;
    f.changed = false;
    f.version = reading.version;
    f.reminders = reading.reminders;
    // A file that cannot be read is not tried again until it changes.
    f.until = reading.problem.isEmpty()
                  ? reading.until
                  : QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint32>::max(), QTimeZone::utc());
    // next becomes the index of the first reminder due after checked. For example, with dues at
    // 10, 20 and 30 and checked at 20, next is 2.
    f.next = std::upper_bound(f.reminders.cbegin(), f.reminders.cend(), f.checked,
                              [](const QDateTime &t, const Reminder &r) { return t < r.due; }) -
             f.reminders.cbegin();
    if (!reading.problem.isEmpty() && m_problem)
        m_problem(reading.problem);
}

bool CalendarReminders::isReading() const
{
    return std::any_of(m_files.cbegin(), m_files.cend(), [](const File &f) { return f.reading; });
}

QList<CalendarReminders::Reminder> CalendarReminders::takeDue(const QDateTime &now)
{
    // The fired file is read once, before the first check.
    loadFired();
    QList<Reminder> due;
    for (File &f : m_files) {
        // A clock set back never fires reminders twice: each file's window only moves forward.
        if (!f.read || f.changed || now <= f.checked)
            continue;
        // Taking stops at the end of the span the reading covers, and checked advances only that
        // far.
        const QDateTime until = std::min(now, f.until);
        for (; f.next < f.reminders.size() && f.reminders.at(f.next).due <= until; ++f.next) {
            const Reminder &r = f.reminders.at(f.next);
            // A key that already fired, possibly before a restart, is passed over without firing
            // again.
            if (m_fired.contains(r.key))
                continue;
            // The trigger time is kept so saveFired can drop the entry once it is older than
            // RememberSecs.
            m_fired.insert(r.key, r.due.toSecsSinceEpoch());
            due.append(r);
        }
        f.checked = std::max(f.checked, until);
    }
    // The fired file is pruned and written only when something fired.
    if (!due.isEmpty())
        saveFired(now);
    std::stable_sort(due.begin(), due.end(),
                     [](const Reminder &a, const Reminder &b) { return a.due < b.due; });
    return due;
}

void CalendarReminders::loadFired()
{
    if (m_firedLoaded)
        return;
    m_firedLoaded = true;
    if (m_firedFile.isEmpty())
        return;
    QFile file(m_firedFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each line is a key, a tab and a trigger time; the key has had its tabs replaced, so the
        // last tab separates them. A line with no key before the tab is skipped.
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        if (tab > 0)
            m_fired.insert(line.left(tab), line.mid(tab + 1).toLongLong());
    }
}

void CalendarReminders::saveFired(const QDateTime &now)
{
    // Keys whose trigger is more than RememberSecs (3 days) before now are forgotten.
    const qint64 forgetBefore = now.toSecsSinceEpoch() - RememberSecs;
    for (auto it = m_fired.begin(); it != m_fired.end();) {
        if (it.value() < forgetBefore)
            it = m_fired.erase(it);
        else
            ++it;
    }
    if (m_firedFile.isEmpty())
        return;
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous list in
    // place.
    QSaveFile file(m_firedFile);
    if (!file.open(QIODevice::WriteOnly)) {
        if (m_problem)
            m_problem(QStringLiteral("%1 cannot be written: %2").arg(m_firedFile, file.errorString()));
        return;
    }
    for (auto it = m_fired.cbegin(); it != m_fired.cend(); ++it) {
        file.write(QStringLiteral("%1\t%2\n").arg(it.key()).arg(it.value()).toUtf8());
    }
    if (!file.commit() && m_problem)
        m_problem(QStringLiteral("%1 cannot be written: %2").arg(m_firedFile, file.errorString()));
}
