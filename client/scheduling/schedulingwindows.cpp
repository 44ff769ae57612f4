/*
 * Opens the client's scheduling windows on demand and keeps at most one of each: the day view, the
 * events window, and the single rule editor that the day view is given by reference. The day view
 * and events window delete themselves on close, and their QPointer members then read null, so the
 * next request builds a fresh window from a newly fetched database. The editor is not set to
 * delete on close and is reused. Window signals are relayed outward, and a saved rule reloads the
 * runner's schedule.
 */
#include "schedulingwindows.h"

#include "eventsform.h"
#include "mainmenus.h"
#include "schedulerunner.h"
#include "showschedulesform.h"

namespace {

// Shows, raises and focuses the window, so a request for a window that is already open only brings
// it forward.
void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

SchedulingWindows::SchedulingWindows(std::function<QSqlDatabase()> database, ScheduleRunner &runner,
                                     QWidget *owner)
    : QObject(owner), m_database(std::move(database)), m_runner(runner), m_owner(owner)
{
}

SchedulingWindows::~SchedulingWindows()
{
    // The windows read the runner and the database this object was given: they go with it. The
    // day view holds the editor, so it goes first.
    delete m_schedules;
    // A QPointer whose window was never opened or has already closed reads null, and deleting null
    // does nothing.
    delete m_editor;
    delete m_events;
}

ShowSchedulesForm *SchedulingWindows::schedulesForm() const
{
    return m_schedules;
}

EventsForm *SchedulingWindows::eventsForm() const
{
    return m_events;
}

void SchedulingWindows::connectMenus(MainMenus &menus)
{
    menus.connectItem(QStringLiteral("Scheduler"), [this] { showSchedules(); });
    menus.connectToolbarKey(QStringLiteral("Scheduler"), [this] { showSchedules(); });
    menus.connectItem(QStringLiteral("Events"), [this] { showEvents(); });
}

void SchedulingWindows::setNewMacroEditor(SchedulerForm::NewMacroEditor editor)
{
    // Kept so that an editor created later by editor() receives it too.
    m_newMacroEditor = std::move(editor);
    if (m_editor)
        m_editor->setNewMacroEditor(m_newMacroEditor);
}

SchedulerForm *SchedulingWindows::editor()
{
    if (!m_editor) {
        // The database function is called here, on first use, not when this object is constructed.
        m_editor = new SchedulerForm(m_database(), m_owner);
        if (m_newMacroEditor)
            m_editor->setNewMacroEditor(m_newMacroEditor);
        connect(m_editor, &SchedulerForm::saved, this, &SchedulingWindows::ruleSaved);
        connect(m_editor, &SchedulerForm::monitorLine, this, &SchedulingWindows::monitorLine);
    }
    return m_editor;
}

void SchedulingWindows::showSchedules()
{
    if (!m_schedules) {
        // editor() runs first, so the day view always receives an existing editor.
        m_schedules = new ShowSchedulesForm(m_database(), m_runner, *editor(), m_owner);
        m_schedules->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_schedules, &ShowSchedulesForm::monitorLine, this, &SchedulingWindows::monitorLine);
    }
    bringUp(m_schedules);
}

void SchedulingWindows::showEvents()
{
    if (!m_events) {
        m_events = new EventsForm(m_database(), m_owner);
        m_events->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_events, &EventsForm::triggersChanged, this, &SchedulingWindows::triggersChanged);
        connect(m_events, &EventsForm::monitorLine, this, &SchedulingWindows::monitorLine);
    }
    bringUp(m_events);
}

void SchedulingWindows::ruleSaved()
{
    // The change takes effect at once: today's schedule is loaded again, and the day view shows it.
    m_runner.LoadTodaysSchedule();
    if (m_schedules)
        m_schedules->RefreshGrid();
}
