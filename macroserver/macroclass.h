#pragma once

#include "macrolineengine.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>

class MacroEvents;

namespace Taskloom {

// The macro object: runs exactly one macro. It lives on a thread of its own; RunMacro and the timers
// run on that thread, while CancelMe may be written from any thread at any time (the server's reader
// sets it while the object waits for the client to acknowledge an event).
//
// RunMacro only stores its arguments and arms StartTmr; 50 ms later the object loads its lines
// (GetMacroDetails) and hands them to the line engine. A macro that does not exist, has no lines or
// fails to load ends on the engine's first tick with processcomplete alone; a load failure is told
// through failed() first.
class MacroClass : public QObject
{
    Q_OBJECT

public:
    // Reads the lines of a macro by name from the configuration database at a path. Returns false
    // with a sentence in *error when the lines cannot be read.
    using LineLoader = std::function<bool(const QString &ThePath, const QString &macroname, MacroLines *lines,
                                          QString *error)>;

    static constexpr int StartIntervalMs = 50;

    MacroClass(MacroEvents &events, LineLoader loader, QObject *parent = nullptr);

    QString ThisMacrosName() const { return m_thisMacrosName; }
    bool CancelMe() const { return m_cancelMe.load(); }
    void setCancelMe(bool value) { m_cancelMe.store(value); }

    void RunMacro(const QString &macroname, const QString &ThePath);
    void GetMacroDetails(const QString &macroname);

    MacroLineEngine &engine() { return m_engine; }

signals:
    void failed(const QString &sentence);
    void ended();

private:
    LineLoader m_loader;
    std::atomic<bool> m_cancelMe{false};
    QString m_thisMacrosName;
    QString m_thePath;
    bool m_started = false;
    QTimer m_startTmr;
    MacroLineEngine m_engine;
};

} // namespace Taskloom
