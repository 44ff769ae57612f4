#pragma once

#include <QDateTime>
#include <QString>

// The rules of the client's end: whether a close may go ahead, the last monitor line's up-time
// text and the shutdown notice announced on the bus.
namespace ShutdownSequence {

// Why the main window is closing.
enum class CloseReason {
    UserClose,    // the window's close box or window menu
    ProgramCode,  // Exit, the configuration dialog, "System Restart"
    SystemEnding, // SIGTERM or the desktop session ending
};

inline const QString LockedMessage =
    QStringLiteral("Vantorel has been configured NOT to shutdown. You may minimise Vantorel only");

// The close guard: the shutdown lock stops only a close by the operator, and not after the
// configuration dialog or "System Restart" allowed it.
bool closeAllowed(bool closeAllowedFlag, bool shutdownLocked, CloseReason reason);

// "Vantorel is ShutDown  after Up time of: HH hrs, MM mins" (whole hours, remaining minutes,
// each at least two digits).
QString upTimeComment(const QDateTime &startedAt, const QDateTime &now);

// "C" and the time of day as HHMMSS: C143005 at 14:30:05.
QString shutdownNotice(const QTime &time);

} // namespace ShutdownSequence
