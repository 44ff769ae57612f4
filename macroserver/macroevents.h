#pragma once

#include <QByteArray>
#include <QString>

// The events a macro object raises. Each call is synchronous: it returns only when the client's
// handlers of the event have returned. (The eleventh event of the interface, progress, is never
// raised and so has no method.)
class MacroEvents
{
public:
    virtual ~MacroEvents() = default;

    virtual void RS232command(const QByteArray &rs232string) = 0;
    virtual void processcomplete() = 0;
    virtual void WavFile(const QString &WavFile) = 0;
    virtual void SubMacro(const QString &SubMacro) = 0;
    virtual void CancelMacro(const QString &CancelMacro) = 0;
    virtual void Email(const QString &Email) = 0;
    virtual void RollCall(const QString &RollCall) = 0;
    virtual void EnableMacro(const QString &macroname, bool TrueFalse) = 0;
    virtual void RunningCommandnumber(int commandnumber, const QString &Command) = 0;
    virtual void PlanViewNav(qint32 TreeView_ID) = 0;
};
