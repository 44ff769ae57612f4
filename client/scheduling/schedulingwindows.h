#pragma once

#include "schedulerform.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class EventsForm;
class MainMenus;
class ScheduleRunner;
class ShowSchedulesForm;

// The scheduling windows of the running client: the "Schedules" day view (menu item and toolbar
// key "Scheduler"), the one schedule editor it opens, and the "Events" trigger editor (menu item
// "Events"). A saved rule reloads today's schedule and the day view; a saved or deleted trigger
// asks the client to reload its triggers (triggersChanged).
class SchedulingWindows : public QObject
{
    Q_OBJECT
public:
    // `database` gives the open configuration database when a window first opens; `owner`: the
    // main window, owner of the windows; `runner` outlives this object.
    SchedulingWindows(std::function<QSqlDatabase()> database, ScheduleRunner &runner, QWidget *owner);
    ~SchedulingWindows() override;

    // Connects the menu items and the toolbar key.
    void connectMenus(MainMenus &menus);
    // Enables the editor's "<create a new macro>" entry.
    void setNewMacroEditor(SchedulerForm::NewMacroEditor editor);

    void showSchedules();
    void showEvents();

    ShowSchedulesForm *schedulesForm() const;
    SchedulerForm *editor();
    EventsForm *eventsForm() const;

signals:
    void triggersChanged();
    void monitorLine(const QString &origin, const QString &comment);

private:
    void ruleSaved();

    std::function<QSqlDatabase()> m_database;
    ScheduleRunner &m_runner;
    QWidget *m_owner;
    SchedulerForm::NewMacroEditor m_newMacroEditor;
    QPointer<SchedulerForm> m_editor;
    QPointer<ShowSchedulesForm> m_schedules;
    QPointer<EventsForm> m_events;
};
