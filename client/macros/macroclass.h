#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class TaskloomMessage;
class TaskloomProcess;

// The client's side of one macro object in taskloom: it runs exactly one macro. Create it through
// TaskloomProcess::createObject, call RunMacro once, handle its events, set CancelMe to stop it, and
// delete it when processcomplete arrives (which tells taskloom the object is released).
//
// Every event is a signal, emitted on the client's thread in the order taskloom raised it; the macro
// in taskloom goes on only after the signal's slots have returned, so connect them directly.
class MacroClass : public QObject
{
    Q_OBJECT

public:
    ~MacroClass() override;

    // The name given to RunMacro; "" before.
    QString ThisMacrosName() const { return m_thisMacrosName; }
    bool CancelMe() const { return m_cancelMe; }
    // True asks the macro to stop; it ends with processcomplete.
    void setCancelMe(bool value);
    void RunMacro(const QString &macroname, const QString &ThePath);

    quint32 objectId() const { return m_objectId; }
    // processcomplete has arrived.
    bool hasCompleted() const { return m_completed; }
    // taskloom ended or stopped answering before the macro completed.
    bool isLost() const { return m_lost; }

signals:
    // The eleven events but progress, which is never raised.
    void RS232command(const QByteArray &rs232string);
    void processcomplete();
    void WavFile(const QString &WavFile);
    void SubMacro(const QString &SubMacro);
    void CancelMacro(const QString &CancelMacro);
    void Email(const QString &Email);
    void RollCall(const QString &RollCall);
    void EnableMacro(const QString &macroname, bool TrueFalse);
    void RunningCommandnumber(int commandnumber, const QString &Command);
    void PlanViewNav(qint32 TreeView_ID);

    // Not events. taskloom reports a failure of this object, such as lines that could not be loaded
    // (processcomplete still follows).
    void serverMessage(const QString &sentence);
    // taskloom ended or stopped answering while this object was running: no further event, and no
    // processcomplete, will come. The slot that held it is free.
    void serverLost(const QString &reason);

private:
    friend class TaskloomProcess;
    MacroClass(TaskloomProcess *process, quint32 objectId, QObject *parent);
    // Emits the signal of an event. May delete this object (a slot may release it); touches nothing after.
    void deliver(const TaskloomMessage &message);
    void lose(const QString &reason);

    QPointer<TaskloomProcess> m_process;
    quint32 m_objectId;
    QString m_thisMacrosName;
    bool m_cancelMe = false;
    bool m_completed = false;
    bool m_lost = false;
};
