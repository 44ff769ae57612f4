/*
 * Turns calendar reminders that come due into macro runs. Register_Event_Handler hands the sources
 * to CalendarReminders, sets a start CatchUpSecs in the past, watches the files and folders and
 * starts the periodic timer. Each check asks which files need reading, parses each one on the
 * single pool thread through a QFutureWatcher, applies the result back on this object's thread,
 * and then fires whatever takeDue returns. A fired reminder whose subject starts with ProductWord
 * emits a monitor line and, when a callback is set, passes the rest of the subject to it.
 */
#include "outlookclass.h"

#include "clock.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

OutlookClass::OutlookClass(QString firedFile, QObject *parent)
    : QObject(parent), m_reminders(std::move(firedFile))
{
    // With one thread, queued readings run one after another in the order they were started.
    m_pool.setMaxThreadCount(1);
    m_timer.setInterval(CheckMs);
    connect(&m_timer, &QTimer::timeout, this, &OutlookClass::check);
    // Editors save by writing a new file and renaming it: the watch is renewed at each change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watchFiles();
        check();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchFiles();
        check();
    });
    m_reminders.setProblemSink([this](const QString &why) {
        emit monitorLine(QStringLiteral("Warning **"), QString(), QStringLiteral("Calendar: ") + why);
    });
}

OutlookClass::~OutlookClass()
{
    // A parse under way ends before the object it reports to goes.
    m_pool.clear();
    // clear drops readings that have not started yet. waitForDone blocks until the running one
    // ends, because its watcher would otherwise report to a destroyed object.
    m_pool.waitForDone();
}

std::optional<QString> OutlookClass::macroOf(const QString &subject)
{
    // Only the prefix is upper-cased, so the word matches in any letter case. A subject made of
    // the word alone gives an empty macro name, not nullopt.
    if (subject.left(ProductWord.size()).toUpper() != ProductWord)
        return std::nullopt;
    return subject.mid(ProductWord.size()).trimmed();
}

void OutlookClass::Register_Event_Handler(const QStringList &calendars)
{
    m_reminders.setSources(calendars);
    // Reminders due up to CatchUpSecs before this call can still fire.
    m_reminders.setStart(Clock::now().addSecs(-CatchUpSecs));
    watchFiles();
    // The timer runs only when there are calendars, and check also returns at once when there are
    // none.
    if (!calendars.isEmpty())
        m_timer.start();
    check();
}

void OutlookClass::watchFiles()
{
    // Every path is removed before being added again, so a file replaced by a rename is watched
    // afresh. The guards avoid calling removePaths with an empty list, which Qt warns about.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    QStringList paths = m_reminders.calendarFiles();
    for (const QString &source : m_reminders.sources()) {
        if (QFileInfo(source).isDir())
            paths.append(source);
    }
    // Paths that do not exist are dropped, because they cannot be watched.
    paths.removeIf([](const QString &p) { return !QFileInfo::exists(p); });
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
}

void OutlookClass::check()
{
    if (m_reminders.sources().isEmpty())
        return;
    // readingsNeeded returns only the files that are new or changed since their last reading.
    for (const CalendarReminders::Reading &request : m_reminders.readingsNeeded(Clock::now()))
        startReading(request);
    fireDue();
}

void OutlookClass::startReading(const CalendarReminders::Reading &request)
{
    auto *watcher = new QFutureWatcher<CalendarReminders::Reading>(this);
    // The watcher belongs to this object, so finished is handled on this object's thread and apply
    // never runs at the same time as check.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_reminders.apply(watcher->result());
        watcher->deleteLater();
        // What came due while the file was being read fires now.
        fireDue();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, &CalendarReminders::read, request));
}

void OutlookClass::fireDue()
{
    for (const CalendarReminders::Reminder &r : m_reminders.takeDue(Clock::now()))
        myOlApp_Reminder(r.subject);
}

void OutlookClass::myOlApp_Reminder(const QString &subject)
{
    const std::optional<QString> macro = macroOf(subject);
    if (!macro)
        return;
    emit monitorLine(QStringLiteral("Outlook"), *macro, QStringLiteral("Outlook Scheduled Event"));
    if (m_runMacro)
        m_runMacro(*macro);
}
