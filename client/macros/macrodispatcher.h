#pragma once

#include "macromonitorline.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QTimer>
#include <functional>

class MacroClass;
class MacroSlots;
class TaskloomProcess;

// The macro queue and its dispatcher. RunMacro only appends a name to the queue; every tick of
// MacroCueTimer (which ticks while names wait: an idle client is not woken a hundred times a
// second for an empty queue) takes the oldest name, checks it against table Macros, asks running copies of
// the same macro to stop and starts the macro in the lowest free slot as a new MacroClass
// object of taskloom. "System Restart" starts the refresh program and closes the client.
class MacroDispatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickMs = 10;
    static const QString SystemRestart;
    static const QString Startup;

    MacroDispatcher(MacroSlots &macroSlots, TaskloomProcess &taskloom, QObject *parent = nullptr);

    // The client's configuration database: the open connection of that name (MainDb), and the
    // path every macro object is given to read its lines from.
    void setDatabase(const QString &connectionName, const QString &configDbPath);
    void setMonitor(MonitorSink monitor) { m_monitor = std::move(monitor); }
    // Lets pending events run once: the dispatcher's yields (tests may count them).
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    // Called with each new object right after it is stored in its slot and before it runs, so
    // that the slot's handlers see its first event.
    void setObjectStarted(std::function<void(int slot, MacroClass *object)> started)
    {
        m_objectStarted = std::move(started);
    }
    // "System Restart": the refresh program (started by argument list, never through a shell)
    // and what closes the client once it runs.
    void setRefreshProgram(const QString &program, const QStringList &arguments = {});
    void setCloseClient(std::function<void()> close) { m_closeClient = std::move(close); }

    // Queues a macro by name, exactly as given, and returns.
    void RunMacro(const QString &name);
    const QStringList &queue() const { return MacrosCueListbox; }

    const QTimer &macroCueTimer() const { return MacroCueTimer; }
    // The timer stays off; the caller ticks (tests that step through the queue).
    void tickByHand()
    {
        m_byHand = true;
        MacroCueTimer.stop();
    }
    // One tick of the dispatcher: at most one name is taken from the queue.
    void MacroCueTimer_Timer();

private:
    // Starts the refresh program; false (with a monitor line) when it cannot start.
    bool startRefreshProgram();
    void askRunningCopiesToStop(const QString &name);
    void startInFreeSlot(const QString &name);
    void monitor(const QString &origin, const QString &name, const QString &comment);
    QSqlDatabase database() const;

    MacroSlots &m_slots;
    TaskloomProcess &m_taskloom;
    QStringList MacrosCueListbox;
    QTimer MacroCueTimer;
    bool m_byHand = false;
    QString m_connectionName;
    QString ConfigDbPath;
    QString m_refreshProgram;
    QStringList m_refreshArguments;
    bool m_closing = false;
    MonitorSink m_monitor;
    std::function<void()> m_yield;
    std::function<void(int, MacroClass *)> m_objectStarted;
    std::function<void()> m_closeClient;
};
