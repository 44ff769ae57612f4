/*
 * Forwards one macro object's requests to the taskloom process and turns the messages delivered
 * for that object into signals. Requests are sent only while the process pointer is set and the
 * object is not lost. lose marks the object lost and drops the process, so after it CancelMe and
 * RunMacro change only local state.
 */
#include "macroclass.h"

#include "taskloommessage.h"
#include "taskloomprocess.h"

using Kind = TaskloomMessage::Kind;

MacroClass::MacroClass(TaskloomProcess *process, quint32 objectId, QObject *parent)
    : QObject(parent), m_process(process), m_objectId(objectId)
{
}

MacroClass::~MacroClass()
{
    // A lost object sends no release.
    if (m_process && !m_lost)
        m_process->release(m_objectId);
}

void MacroClass::setCancelMe(bool value)
{
    // Stored even when nothing is sent, so CancelMe() returns the last value asked for.
    m_cancelMe = value;
    if (m_process && !m_lost)
        m_process->send(TaskloomMessage(Kind::CancelMe, m_objectId, {value}));
}

void MacroClass::RunMacro(const QString &macroname, const QString &ThePath)
{
    // Recorded before the send, so ThisMacrosName holds the name even when the send is skipped;
    // the dispatcher finds running copies by it.
    m_thisMacrosName = macroname;
    if (m_process && !m_lost)
        m_process->send(TaskloomMessage(Kind::RunMacro, m_objectId, {macroname, ThePath}));
}

void MacroClass::lose(const QString &reason)
{
    m_lost = true;
    m_process = nullptr;
    emit serverLost(reason);
}

void MacroClass::deliver(const TaskloomMessage &message)
{
    switch (message.kind()) {
    case Kind::RS232command:
        emit RS232command(message.bytesArgument(0));
        return;
    case Kind::processcomplete:
        // Set before the emit, because a slot may delete this object and nothing may be touched
        // after it.
        m_completed = true;
        emit processcomplete();
        return;
    case Kind::WavFile:
        emit WavFile(message.stringArgument(0));
        return;
    case Kind::SubMacro:
        emit SubMacro(message.stringArgument(0));
        return;
    case Kind::CancelMacro:
        emit CancelMacro(message.stringArgument(0));
        return;
    case Kind::Email:
        emit Email(message.stringArgument(0));
        return;
    case Kind::RollCall:
        emit RollCall(message.stringArgument(0));
        return;
    case Kind::EnableMacro:
        emit EnableMacro(message.stringArgument(0), message.boolArgument(1));
        return;
    case Kind::RunningCommandnumber:
        emit RunningCommandnumber(message.intArgument(0), message.stringArgument(1));
        return;
    case Kind::PlanViewNav:
        emit PlanViewNav(message.intArgument(0));
        return;
    case Kind::Diagnostic:
        // A Diagnostic message is passed on as serverMessage, not as a macro event.
        emit serverMessage(message.stringArgument(0));
        return;
    default: // progress is never raised and has no handler
        return;
    }
}
