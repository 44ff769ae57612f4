#pragma once

#include "calendarreminders.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

// Starts macros from the staff's calendars: a reminder that comes due with a subject beginning
// "VANTOREL" runs the macro named by the rest of the subject. The calendars are iCalendar files
// (or folders of them) named in the settings. A file is parsed only when it is new or changed,
// on a thread of its own, so that a large calendar never stalls the user-interface thread; the
// checks every few seconds (and at once when a file changes) only look at the next due
// reminders. Other reminders are left alone.
class OutlookClass : public QObject
{
    Q_OBJECT
public:
    static inline const QString ProductWord = QStringLiteral("VANTOREL");
    static constexpr int CheckMs = 10000;
    // After a start, reminders due this long before it still fire (once).
    static constexpr int CatchUpSecs = 5 * 60;

    // firedFile: where fired reminders are remembered across restarts.
    explicit OutlookClass(QString firedFile, QObject *parent = nullptr);
    ~OutlookClass() override;

    void setRunMacro(std::function<void(const QString &)> run) { m_runMacro = std::move(run); }

    // Starts watching the calendars and checking for due reminders.
    void Register_Event_Handler(const QStringList &calendars);
    // One due reminder: a matching subject queues its macro with a monitor line.
    void myOlApp_Reminder(const QString &subject);
    // Checks now (the timer and a changed file call this): asks for the readings of files that
    // changed, and fires the reminders now due in the files read.
    void check();
    // A calendar is being parsed; its reminders fire when the parse is done.
    bool isReading() const { return m_reminders.isReading(); }

    QStringList calendars() const { return m_reminders.sources(); }

    // The macro a subject names, or nothing when it does not begin with the product word.
    static std::optional<QString> macroOf(const QString &subject);

signals:
    // A line for the monitor (origin, macro, comment).
    void monitorLine(const QString &origin, const QString &macro, const QString &comment);

private:
    void watchFiles();
    void startReading(const CalendarReminders::Reading &request);
    void fireDue();

    CalendarReminders m_reminders;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    std::function<void(const QString &)> m_runMacro;
    // One thread: the calendar library is used by one thread at a time.
    QThreadPool m_pool;
};
