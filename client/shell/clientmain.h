#pragma once

#include "singleinstance.h"

#include <memory>

class TerminationSignals;
class Vantorel;

// The client's entry: the splash, the single-instance rule, the database maintenance, then the
// main window. Returns the program's exit code; runs the event loop when start-up succeeded.
class ClientMain
{
public:
    explicit ClientMain(TerminationSignals *watcher = nullptr);
    ~ClientMain();

    int Main();

    // How long the "already running" refusal stays up before the second start ends by itself.
    static constexpr int RefusalShownMs = 10000;

    Vantorel *mainWindow() const { return m_window.get(); }

private:
    bool terminationRequested() const;

    TerminationSignals *m_watcher;
    SingleInstance m_instance;
    std::unique_ptr<Vantorel> m_window;
};
