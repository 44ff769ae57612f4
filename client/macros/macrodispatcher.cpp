#include "macrodispatcher.h"

#include "macroclass.h"
#include "macroslots.h"
#include "macrotables.h"
#include "taskloomprocess.h"

#include <QCoreApplication>
#include <QProcess>

const QString MacroDispatcher::SystemRestart = QStringLiteral("System Restart");
const QString MacroDispatcher::Startup = QStringLiteral("startup");

MacroDispatcher::MacroDispatcher(MacroSlots &macroSlots, TaskloomProcess &taskloom, QObject *parent)
    : QObject(parent), m_slots(macroSlots), m_taskloom(taskloom),
      m_yield([] { QCoreApplication::processEvents(); })
{
    // Ticks from the first queued name until a tick finds the queue empty.
    MacroCueTimer.setInterval(TickMs);
    connect(&MacroCueTimer, &QTimer::timeout, this, &MacroDispatcher::MacroCueTimer_Timer);
}

void MacroDispatcher::RunMacro(const QString &name)
{
    MacrosCueListbox.append(name);
    if (!m_byHand && !MacroCueTimer.isActive())
        MacroCueTimer.start();
}

void MacroDispatcher::setDatabase(const QString &connectionName, const QString &configDbPath)
{
    m_connectionName = connectionName;
    ConfigDbPath = configDbPath;
}

void MacroDispatcher::setRefreshProgram(const QString &program, const QStringList &arguments)
{
    m_refreshProgram = program;
    m_refreshArguments = arguments;
}

QSqlDatabase MacroDispatcher::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void MacroDispatcher::monitor(const QString &origin, const QString &name, const QString &comment)
{
    if (m_monitor)
        m_monitor(macroMonitorLine(origin, name, comment));
}

void MacroDispatcher::MacroCueTimer_Timer()
{
    if (MacrosCueListbox.isEmpty()) {
        MacroCueTimer.stop();
        return;
    }
    const QString name = MacrosCueListbox.takeFirst();
    // The client is closing for "System Restart": names queued behind it never start.
    if (m_closing)
        return;

    if (name == SystemRestart && startRefreshProgram()) {
        m_yield();
        m_closing = true;
        MacrosCueListbox.clear();
        if (m_closeClient)
            m_closeClient();
        return;
    }

    QString error;
    const std::optional<MacroTables::Macro> macro = MacroTables::findMacro(database(), name, &error);
    if (!error.isEmpty()) {
        monitor(MonitorOrigin::Error, name,
                QStringLiteral("Attempted to Start but table Macros could not be read: ") + error);
        return;
    }
    if (!macro) {
        if (name == Startup)
            monitor(MonitorOrigin::System, name, QStringLiteral("There is no 'Startup' Macro"));
        else
            monitor(MonitorOrigin::Error, name, QStringLiteral("Attempted to Start but Does not exist !"));
        return;
    }
    if (!macro->enabled) {
        monitor(MonitorOrigin::Warning, name, QStringLiteral("Attempted to start but is Disabled !"));
        return;
    }
    askRunningCopiesToStop(name);
    startInFreeSlot(name);
}

bool MacroDispatcher::startRefreshProgram()
{
    if (m_refreshProgram.isEmpty())
        return false;
    qint64 pid = 0;
    if (!QProcess::startDetached(m_refreshProgram, m_refreshArguments, QString(), &pid)) {
        monitor(MonitorOrigin::Warning, SystemRestart,
                QStringLiteral("The refresh program %1 could not be started").arg(m_refreshProgram));
        return false;
    }
    monitor(MonitorOrigin::System, SystemRestart,
            QStringLiteral("Refresh program %1 started (process %2); Vantorel closes")
                .arg(m_refreshProgram)
                .arg(pid));
    return true;
}

void MacroDispatcher::askRunningCopiesToStop(const QString &name)
{
    // Every copy is asked, not only the first; each keeps its slot until it reports its end, so
    // the new copy never takes the slot of one it has just asked to stop.
    for (int k = 1; k <= MacroSlots::Count; ++k) {
        MacroClass *object = m_slots.object(k);
        if (!object || object->ThisMacrosName() != name)
            continue;
        object->setCancelMe(true);
        m_yield();
    }
}

void MacroDispatcher::startInFreeSlot(const QString &name)
{
    const int k = m_slots.firstFree();
    if (k == 0) {
        // Dropped, not kept: a full house would otherwise retry the name on every tick.
        monitor(MonitorOrigin::Error, name,
                QStringLiteral("Attempted to start but all %1 macro slots are in use ! The macro is not run")
                    .arg(MacroSlots::Count));
        return;
    }
    // The reservation keeps a nested tick (while taskloom is being started) off this slot.
    m_slots.setBusy(k, true);
    monitor(MonitorOrigin::System, name, QStringLiteral("Macro Started !"));
    MacroClass *object = m_taskloom.createObject(&m_slots);
    m_slots.setObject(k, object);
    if (m_objectStarted)
        m_objectStarted(k, object);
    object->RunMacro(name, ConfigDbPath);
    m_slots.setName(k, name);
    m_slots.setBusy(k, false);
}
