/*
 * Turns each MacroEvents call into a message tagged with the object's id and blocks the calling
 * thread until the main thread acknowledges it. raise, acknowledge and close share m_waiting and
 * m_closed under one mutex, with the wait condition as the wake-up. A failed send closes the
 * object, so every later event returns without sending.
 */
#include "remotemacroevents.h"

#include "messagewriter.h"

using Kind = TaskloomMessage::Kind;

void RemoteMacroEvents::acknowledge()
{
    QMutexLocker lock(&m_mutex);
    m_waiting = false;
    m_acknowledged.wakeAll();
}

void RemoteMacroEvents::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_waiting = false;
    m_acknowledged.wakeAll();
}

void RemoteMacroEvents::raise(Kind kind, QVariantList arguments)
{
    QMutexLocker lock(&m_mutex);
    // After close, events are dropped without being sent.
    if (m_closed)
        return;
    // Waiting is set before the event leaves, so an acknowledgement that overtakes this thread's
    // return from send() is not lost.
    m_waiting = true;
    // The mutex is released during send so that acknowledge can run meanwhile; the writer has a
    // lock of its own.
    lock.unlock();
    if (!m_writer.send(TaskloomMessage(kind, m_objectId, std::move(arguments)))) {
        close();
        return;
    }
    lock.relock();
    // The loop rechecks m_waiting after each wake-up; close also clears it, so a waiter returns on
    // close too.
    while (m_waiting)
        m_acknowledged.wait(&m_mutex);
}

void RemoteMacroEvents::diagnostic(const QString &sentence)
{
    // A diagnostic does not set m_waiting, so it never blocks; its send result is not used.
    m_writer.send(TaskloomMessage(Kind::Diagnostic, m_objectId, {sentence}));
}

void RemoteMacroEvents::RS232command(const QByteArray &rs232string)
{
    raise(Kind::RS232command, {rs232string});
}

void RemoteMacroEvents::processcomplete()
{
    raise(Kind::processcomplete);
}

void RemoteMacroEvents::WavFile(const QString &WavFile)
{
    raise(Kind::WavFile, {WavFile});
}

void RemoteMacroEvents::SubMacro(const QString &SubMacro)
{
    raise(Kind::SubMacro, {SubMacro});
}

void RemoteMacroEvents::CancelMacro(const QString &CancelMacro)
{
    raise(Kind::CancelMacro, {CancelMacro});
}

void RemoteMacroEvents::Email(const QString &Email)
{
    raise(Kind::Email, {Email});
}

void RemoteMacroEvents::RollCall(const QString &RollCall)
{
    raise(Kind::RollCall, {RollCall});
}

void RemoteMacroEvents::EnableMacro(const QString &macroname, bool TrueFalse)
{
    raise(Kind::EnableMacro, {macroname, TrueFalse});
}

void RemoteMacroEvents::RunningCommandnumber(int commandnumber, const QString &Command)
{
    raise(Kind::RunningCommandnumber, {qint32(commandnumber), Command});
}

void RemoteMacroEvents::PlanViewNav(qint32 TreeView_ID)
{
    raise(Kind::PlanViewNav, {TreeView_ID});
}
