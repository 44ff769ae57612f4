#include "schedulerunner.h"

#include "scheduleexceptions.h"
#include "wallclock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString Scheduler = QStringLiteral("Scheduler");
const QString Warning = QStringLiteral("Warning **");
const QString Error = QStringLiteral("ERROR ***");
} // namespace

ScheduleRunner::ScheduleRunner(const QTimeZone &zone, QObject *parent) : QObject(parent), m_daylight(zone)
{
    m_checkforEventsTimer.setObjectName(QStringLiteral("CheckforEventsTimer"));
    m_checkforEventsTimer.setSingleShot(true); // every tick arms the next one
    connect(&m_checkforEventsTimer, &QTimer::timeout, this, &ScheduleRunner::CheckforEventsTimer_Timer);
}

void ScheduleRunner::setDatabase(const QSqlDatabase &db)
{
    m_db = db;
}

void ScheduleRunner::setRunMacro(std::function<void(const QString &)> runMacro)
{
    m_runMacro = std::move(runMacro);
}

void ScheduleRunner::start()
{
    LoadTodaysSchedule();
    m_checkforEventsTimer.start(ScheduleMinuteTick::FirstIntervalMs);
}

void ScheduleRunner::stop()
{
    m_checkforEventsTimer.stop();
}

void ScheduleRunner::setUpEngine()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT Latitude, Longitude FROM Config")) || !query.next())
        return;
    bool ok = false;
    const float latitude = query.value(0).toFloat(&ok);
    if (ok && !query.isNull(0))
        m_sun.setLatitude(latitude);
    const float longitude = query.value(1).toFloat(&ok);
    if (ok && !query.isNull(1))
        m_sun.setLongitude(longitude);
    // The time zone is the operating system's, never the configuration's.
    m_sun.setTimeZone(float(m_daylight.GetTimeZoneHours()));
}

bool ScheduleRunner::CalcNextDateTimeforThisSchedule(const QDateTime &day,
                                                     QList<ScheduleWorkspace::DueOccurrence> *due)
{
    const ScheduleWorkspace workspace(m_db);
    // The rules, their exception dates and the new workspace are read and written in one
    // transaction: one snapshot to read from, one commit. It takes the write lock at once, so that
    // no other writer can come between the reading and the writing. Without it, the write has its
    // own transaction.
    QSqlDatabase db = m_db;
    const bool whole = QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    const auto giveUp = [&](const QString &what, const QString &reason) {
        if (whole)
            db.rollback();
        error(what, reason);
        return false;
    };
    QString reason;
    const auto read = workspace.readRules(&reason);
    if (!read)
        return giveUp(QStringLiteral("The schedules could not be read"), reason);
    for (const ScheduleWarning &warning : read->unreadable)
        warnOnce(warning);

    const ScheduleCalculator calculator(m_sun, m_daylight, ScheduleExceptions::rebuildLookup(m_db),
                                        ScheduleExceptions::rebuildGroupDates(m_db));
    const ScheduleRebuild rebuild = calculator.CalcNextDateTimeforThisSchedule(read->rules, day);
    for (const ScheduleWarning &warning : rebuild.warnings)
        warnOnce(warning);

    const auto transaction =
        whole ? ScheduleWorkspace::Transaction::Caller : ScheduleWorkspace::Transaction::Own;
    if (!workspace.replace(rebuild.occurrences, &reason, transaction))
        return giveUp(QStringLiteral("The schedule workspace could not be rebuilt"), reason);
    if (whole && !db.commit()) {
        const QString why = db.lastError().text();
        return giveUp(QStringLiteral("The schedule workspace could not be rebuilt"), why);
    }
    if (due)
        *due = ScheduleWorkspace::enabledOccurrences(*read, rebuild.occurrences);
    return true;
}

void ScheduleRunner::LoadTodaysSchedule()
{
    const QDateTime now = WallClock::now();
    loadDay(now.date());
    startDueOccurrences(m_tick.dueMinutes(now, true));
    m_tick.forgetOld(now);
}

void ScheduleRunner::loadDay(const QDate &date)
{
    setUpEngine();
    // The day's occurrences come from the rules just read: the workspace is written, not read back.
    QList<ScheduleWorkspace::DueOccurrence> due;
    if (!CalcNextDateTimeforThisSchedule(WallClock::of(date), &due))
        return;
    m_occurrences = due;
    m_loadedDate = date;
    // Earliest first: occurrences of one minute give its key once.
    QDateTime previous;
    for (const ScheduleWorkspace::DueOccurrence &occurrence : std::as_const(m_occurrences)) {
        if (occurrence.StartDateTime != previous)
            m_tick.addKey(occurrence.StartDateTime);
        previous = occurrence.StartDateTime;
    }
}

void ScheduleRunner::startDueOccurrences(const QList<QDateTime> &due)
{
    for (const ScheduleWorkspace::DueOccurrence &occurrence : std::as_const(m_occurrences)) {
        const QDateTime minute = ScheduleMinuteTick::minuteOf(occurrence.StartDateTime);
        if (!due.contains(minute) || !m_tick.markStarted(occurrence.Scheduler_ID, minute))
            continue;
        if (m_runMacro)
            m_runMacro(occurrence.Macro);
    }
    m_tick.markChecked(due);
}

void ScheduleRunner::CheckforEventsTimer_Timer()
{
    const QDateTime now = WallClock::now();
    m_checkforEventsTimer.start(ScheduleMinuteTick::nextInterval(now.time().second()));

    const QList<QDateTime> due = m_tick.dueMinutes(now, false);
    if (now.date() != m_loadedDate) {
        // The date has changed since the last load (at 00:00, or on the first tick after it when
        // the client was busy): minutes of the old date that were missed are caught up from that
        // date's occurrences first, then the new date is loaded.
        QList<QDateTime> missed;
        for (const QDateTime &minute : due) {
            if (minute.date() < now.date())
                missed << minute;
        }
        if (m_loadedDate.isValid() && m_tick.anyKey(missed)) {
            emit monitorLine(Scheduler, QStringLiteral("Scheduled Event started!"));
            loadDay(missed.first().date());
            startDueOccurrences(missed);
        }
        LoadTodaysSchedule();
        return;
    }
    if (!m_tick.anyKey(due)) {
        m_tick.markChecked(due);
        return;
    }
    emit monitorLine(Scheduler, QStringLiteral("Scheduled Event started!"));
    LoadTodaysSchedule();
}

void ScheduleRunner::warnOnce(const ScheduleWarning &warning)
{
    // The day view and every tick with a start key rebuild again: a rule's warning is given once a
    // day, not at each rebuild.
    const QDate today = WallClock::now().date();
    if (m_warnedDate != today) {
        m_warned.clear();
        m_warnedDate = today;
    }
    const QString comment =
        QStringLiteral("Schedule %1 is skipped: %2").arg(warning.Scheduler_ID).arg(warning.reason);
    if (m_warned.contains(comment))
        return;
    m_warned.insert(comment);
    emit monitorLine(Warning, comment);
}

void ScheduleRunner::error(const QString &what, const QString &reason)
{
    emit monitorLine(Error, what + QStringLiteral(": ") + reason);
}
