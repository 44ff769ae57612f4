#pragma once

#include "macroevents.h"
#include "taskloommessage.h"

#include <QMutex>
#include <QWaitCondition>

class MessageWriter;

// The events of one macro object, sent to the client as messages. Each event waits on the object's
// thread until the client acknowledges it, so the object goes on only after the client's handlers
// have returned. The main thread, which reads the client's messages, releases the wait (acknowledge)
// or gives up on the client (close: every waiting and later event returns at once).
class RemoteMacroEvents : public MacroEvents
{
public:
    RemoteMacroEvents(MessageWriter &writer, quint32 objectId) : m_writer(writer), m_objectId(objectId) {}

    // Main thread.
    void acknowledge();
    void close();

    // Not an event: a failure of this object that the client should report. Not acknowledged.
    void diagnostic(const QString &sentence);

    void RS232command(const QByteArray &rs232string) override;
    void processcomplete() override;
    void WavFile(const QString &WavFile) override;
    void SubMacro(const QString &SubMacro) override;
    void CancelMacro(const QString &CancelMacro) override;
    void Email(const QString &Email) override;
    void RollCall(const QString &RollCall) override;
    void EnableMacro(const QString &macroname, bool TrueFalse) override;
    void RunningCommandnumber(int commandnumber, const QString &Command) override;
    void PlanViewNav(qint32 TreeView_ID) override;

private:
    void raise(TaskloomMessage::Kind kind, QVariantList arguments = {});

    MessageWriter &m_writer;
    const quint32 m_objectId;
    QMutex m_mutex;
    QWaitCondition m_acknowledged;
    bool m_waiting = false;
    bool m_closed = false;
};
