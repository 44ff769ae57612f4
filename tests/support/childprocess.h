#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

// A helper program a test starts (simulator, server, client) dies with the test: when the test
// is killed at its time-out, nothing it started is left holding ports, ptys or addresses.
namespace ChildProcess {

inline void dieWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace ChildProcess
