#pragma once

#include "daylightsavingsmodule.h"
#include "scheduleminutetick.h"
#include "scheduleworkspace.h"
#include "sunrisesunset.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QTimeZone>
#include <QTimer>

#include <functional>

// The schedule engine of the running client: it rebuilds the occurrence workspace, keeps the start
// minute of every occurrence and starts each due macro on the minute tick. One object for the
// client's whole run, without widgets; the schedule editor and the day view use it too.
//
// Time comes from the shared clock as wall-clock readings only (WallClock::now()), so tests move
// through midnight, minute ticks and daylight-saving changes with the fake clock. Macros are only
// handed over (runMacro), never run here.
class ScheduleRunner : public QObject
{
    Q_OBJECT
public:
    // `zone`: the zone of the building's clocks (the system zone in the client).
    explicit ScheduleRunner(const QTimeZone &zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    // The configuration database (MainDb); it must stay open while the runner works.
    void setDatabase(const QSqlDatabase &db);
    // Where a due macro's name goes (the client's macro queue).
    void setRunMacro(std::function<void(const QString &name)> runMacro);

    // The first daily load, then the minute tick (first after 5 s). stop() ends the tick.
    void start();
    void stop();

    // Reads the site's latitude and longitude from the first row of Config and the standard time
    // zone from the zone's rules into the sun computation. A column that is Null keeps the value
    // the sun computation had; without a Config row nothing changes.
    void setUpEngine();

    // Rebuilds ScheduleWorkspace with every rule's next occurrence from `day` (a reading), in one
    // transaction. A rule that cannot be read or has no occurrence because of its data gets a
    // "Warning **" line and no row; the others go on. False when the database failed: an
    // "ERROR ***" line, and the rows of before are kept.
    // `due` (when given) receives the occurrences of enabled rules whose macro exists.
    bool CalcNextDateTimeforThisSchedule(const QDateTime &day,
                                         QList<ScheduleWorkspace::DueOccurrence> *due = nullptr);

    // The daily load: rebuilds the workspace for today at midnight, adds the minute of every
    // occurrence of an enabled rule to the start keys and hands over every occurrence that is
    // due now and has not been handed over yet. When the database fails, the occurrences of the
    // last load that worked are used.
    void LoadTodaysSchedule();

    // The minute tick: re-arms the timer for about ten seconds past the next minute; rebuilds the
    // day when the date has changed since the last load; and when a due minute is a start key,
    // writes "Scheduled Event started!" and runs the daily load.
    void CheckforEventsTimer_Timer();

    const QSet<QString> &ScheduleStartKeys() const { return m_tick.ScheduleStartKeys(); }
    const QTimer &CheckforEventsTimer() const { return m_checkforEventsTimer; }
    const SunRiseSunset &sun() const { return m_sun; }
    const DayLightSavingsModule &daylight() const { return m_daylight; }
    // The date of the last daily load that worked (invalid before one did).
    QDate loadedDate() const { return m_loadedDate; }

signals:
    // A line for the monitor: origin ("Scheduler", "Warning **", "ERROR ***") and comment.
    void monitorLine(const QString &origin, const QString &comment);

private:
    // Rebuilds the workspace for one date and takes its occurrences and start keys; when the
    // database fails, the occurrences of the last load that worked are kept.
    void loadDay(const QDate &date);
    // Hands over the occurrences of those minutes not handed over yet; the minutes are checked.
    void startDueOccurrences(const QList<QDateTime> &due);
    void warnOnce(const ScheduleWarning &warning);
    void error(const QString &what, const QString &reason);

    QSqlDatabase m_db;
    SunRiseSunset m_sun;
    DayLightSavingsModule m_daylight;
    ScheduleMinuteTick m_tick;
    QTimer m_checkforEventsTimer;
    std::function<void(const QString &)> m_runMacro;

    QList<ScheduleWorkspace::DueOccurrence> m_occurrences; // of the last load that worked
    QDate m_loadedDate;
    QSet<QString> m_warned; // warnings given since the date last changed
    QDate m_warnedDate;
};
