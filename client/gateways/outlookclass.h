#pragma once

#include "calendarreminders.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>

// Starts macros from the staff's calendars: a reminder that comes due with a subject beginning
// "VANTOREL" runs the macro named by the rest of the subject. The calendars are iCalendar files
// (or folders of them) named in the settings; they are checked every few seconds and at once
// when one changes. Other reminders are left alone.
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

    void setRunMacro(std::function<void(const QString &)> run) { m_runMacro = std::move(run); }

    // Starts watching the calendars and checking for due reminders.
    void Register_Event_Handler(const QStringList &calendars);
    // One due reminder: a matching subject queues its macro with a monitor line.
    void myOlApp_Reminder(const QString &subject);
    // Checks now (the timer and a changed file call this).
    void check();

    QStringList calendars() const { return m_reminders.sources(); }

    // The macro a subject names, or nothing when it does not begin with the product word.
    static std::optional<QString> macroOf(const QString &subject);

signals:
    // A line for the monitor (origin, macro, comment).
    void monitorLine(const QString &origin, const QString &macro, const QString &comment);

private:
    void watchFiles();

    CalendarReminders m_reminders;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    QDateTime m_lastCheck;
    std::function<void(const QString &)> m_runMacro;
};
