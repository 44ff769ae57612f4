/*
 * Runs a macro on two timers. Tmr_Timer handles one line per tick: runActions raises its events,
 * then waitInterval picks the next interval. ProgressTmr_Timer ends the macro once the shared
 * cancel flag is set. CurrentLine is 1-based and advances after each line; waitInterval can step
 * it back so that a long wait returns to the same line, with MinuteChunks and RemainingDelayMs
 * carrying the rest of the wait. endMacro is guarded by m_ended, so processcomplete is raised
 * once, and every interval passes through scaled.
 */
#include "macrolineengine.h"

#include "macroevents.h"

#include <cmath>
#include <limits>

MacroLineEngine::MacroLineEngine(MacroEvents &events, const std::atomic<bool> &cancelMe, QObject *parent)
    : QObject(parent), m_events(events), m_cancelMe(cancelMe), m_tmr(this), m_progressTmr(this)
{
    // The timers are children so that they follow the engine when its object moves to its own thread.
    // Waits are what the macro's author timed; a coarse timer would let them drift by 5 %.
    m_tmr.setTimerType(Qt::PreciseTimer);
    connect(&m_tmr, &QTimer::timeout, this, &MacroLineEngine::Tmr_Timer);
    connect(&m_progressTmr, &QTimer::timeout, this, &MacroLineEngine::ProgressTmr_Timer);
}

void MacroLineEngine::start(const QString &thisMacrosName, MacroLines lines)
{
    m_thisMacrosName = thisMacrosName;
    m_lines = std::move(lines);
    // ProgressTmr repeats, so the cancel flag is checked on every interval until endMacro stops
    // it.
    m_progressTmr.start(scaled(ProgressIntervalMs));
    armTmr(1);
}

QString MacroLineEngine::waitText(qint32 milliseconds, const QLocale &locale)
{
    // A negative wait reads as 0 seconds.
    const qint64 ms = qMax<qint64>(0, milliseconds);
    QString seconds = QString::number(ms / 1000);
    if (const qint64 fraction = ms % 1000) {
        // The fraction is padded to three digits before trailing zeros go: 1050 ms gives "050",
        // then "05", so "1.05"; 1500 ms gives "5", so "1.5".
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        seconds += locale.decimalPoint() + digits;
    }
    return QStringLiteral("waits for ") + seconds + QStringLiteral(" seconds");
}

void MacroLineEngine::Tmr_Timer()
{
    if (m_ended)
        return;
    const int lineCount = int(m_lines.size());
    // Setting CurrentLine to the line count makes the end test below end the macro on this same
    // tick.
    if (m_cancelMe.load() || lineCount == 0) {
        CurrentLine = lineCount;
    } else {
        if (CurrentLine == 0)
            CurrentLine = 1;
        const MacroLineRecord &line = m_lines.at(CurrentLine - 1);
        // Back at a line inside a long wait: the actions ran on the first visit; only the wait goes on.
        const bool continuingWait = MinuteChunks > 0;
        if (!continuingWait) {
            // The comparison is case-sensitive. A self-call runs none of the line's actions and
            // returns before the end test, so only the cancel flag ends such a macro.
            if (!line.SubMacro.isEmpty() && line.SubMacro == m_thisMacrosName) {
                // The macro calls itself: start again from line 1 after 50 ms, until cancelled.
                MinuteChunks = 0;
                CurrentLine = 1;
                armTmr(SelfCallIntervalMs);
                m_events.RunningCommandnumber(1, QStringLiteral("calls itself"));
                return;
            }
            runActions(line);
        }
        m_tmr.stop();
        int interval = waitInterval(line);
        // Waits under 10 ms, including zero, become 1 ms: a 5 ms wait fires after 1 ms.
        if (interval < 10)
            interval = 1;
        // If an action's handler set cancel, Tmr stays stopped and ProgressTmr ends the macro on
        // its next tick.
        if (!m_cancelMe.load())
            armTmr(interval);
    }
    // waitInterval's step back keeps a line in a split wait below the count, so the macro cannot
    // end before the wait's last piece.
    if (CurrentLine < lineCount)
        ++CurrentLine;
    else
        endMacro();
}

void MacroLineEngine::runActions(const MacroLineRecord &line)
{
    // Events follow this fixed order, not the record's field order; disable comes before enable,
    // so a line naming one macro in both leaves it enabled.
    const int n = CurrentLine;
    if (!line.SubMacro.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("starts macro ") + line.SubMacro);
        m_events.SubMacro(line.SubMacro);
    }
    if (!line.RS232String.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("executes Corvessa String"));
        m_events.RS232command(line.RS232String);
    }
    if (!line.WAVFile.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("starts media ") + line.WAVFile);
        m_events.WavFile(line.WAVFile);
    }
    if (!line.RollCall.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("starts Rollcall ") + line.RollCall);
        m_events.RollCall(line.RollCall);
    }
    if (!line.CancelMacro.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("cancels macro ") + line.CancelMacro);
        m_events.CancelMacro(line.CancelMacro);
    }
    if (!line.EmailName.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("raised email "));
        m_events.Email(line.EmailName);
    }
    if (!line.DisableMacro.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("disables macro ") + line.DisableMacro);
        m_events.EnableMacro(line.DisableMacro, false);
    }
    if (!line.EnableMacro.isEmpty()) {
        m_events.RunningCommandnumber(n, QStringLiteral("enables macro ") + line.EnableMacro);
        m_events.EnableMacro(line.EnableMacro, true);
    }
    if (line.TreeView_ID != 0) {
        m_events.RunningCommandnumber(n, QStringLiteral("Planview Navigates! ") +
                                             QString::number(line.TreeView_ID));
        m_events.PlanViewNav(line.TreeView_ID);
    }
}

int MacroLineEngine::waitInterval(const MacroLineRecord &line)
{
    // A negative wait cannot be timed; it is no wait.
    const qint32 delayMs = qMax(0, line.DelayMs);
    // Waits up to 60000 ms are timed in one piece and reported only above 10 ms.
    if (delayMs <= MinuteMs) {
        if (delayMs > 10)
            m_events.RunningCommandnumber(CurrentLine, waitText(delayMs));
        return delayMs;
    }
    // For 150000 ms, the first visit reports 150 s, keeps 90000 and waits 60000. The next visit
    // reports 90 s, keeps 30000 and waits 60000. The third reports 30 s, resets MinuteChunks and
    // waits 30000, and the line then goes on.
    if (MinuteChunks == 0)
        RemainingDelayMs = delayMs;
    m_events.RunningCommandnumber(CurrentLine, waitText(RemainingDelayMs));
    if (RemainingDelayMs > MinuteMs) {
        RemainingDelayMs -= MinuteMs;
        ++MinuteChunks;
        --CurrentLine; // the end test brings the engine back to this line
        return MinuteMs;
    }
    MinuteChunks = 0;
    return RemainingDelayMs;
}

void MacroLineEngine::ProgressTmr_Timer()
{
    // Reading cancel here ends a macro even in the middle of a long wait.
    if (!m_ended && m_cancelMe.load())
        endMacro();
}

void MacroLineEngine::armTmr(int intervalMs)
{
    m_tmr.start(scaled(intervalMs));
    // The signal carries the interval before scaling.
    emit tmrArmed(intervalMs);
}

int MacroLineEngine::scaled(int intervalMs) const
{
    const double real = std::round(intervalMs * m_timeScale);
    // Rounds, then clamps to 0 through INT_MAX: a scale of 0.01 turns 60000 into 600.
    return int(qBound(0.0, real, double(std::numeric_limits<int>::max())));
}

void MacroLineEngine::endMacro()
{
    if (m_ended)
        return;
    m_ended = true;
    m_tmr.stop();
    m_progressTmr.stop();
    m_events.processcomplete();
    emit ended();
}
