#pragma once

#include "macrolinerecord.h"

#include <QLocale>
#include <QObject>
#include <QTimer>
#include <atomic>

class MacroEvents;

// Steps through the lines of one macro, one line per tick of Tmr, and turns each line into events:
// for every action its RunningCommandnumber text and then the action's own event, then the line's
// wait. ProgressTmr watches CancelMe every 100 ms. The engine decides nothing about what an action
// means; it only reports it through MacroEvents, synchronously.
//
// Waits longer than 60 s are kept in pieces of at most 60 s; a return to the line after a piece only
// continues the wait and never repeats the line's actions. The macro ends with exactly one
// processcomplete, always its last event.
//
// The engine lives on the thread that owns it and needs that thread's event loop; tests run it on
// their own thread with a time scale that shrinks every interval.
class MacroLineEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinuteMs = 60000;
    static constexpr int ProgressIntervalMs = 100;
    static constexpr int SelfCallIntervalMs = 50;

    MacroLineEngine(MacroEvents &events, const std::atomic<bool> &cancelMe, QObject *parent = nullptr);

    // Real timer intervals are the engine's intervals times scale (1 by default).
    void setTimeScale(double scale) { m_timeScale = scale; }

    // Takes the lines and starts: ProgressTmr at 100 ms, then Tmr at 1 ms.
    void start(const QString &thisMacrosName, MacroLines lines);

    bool hasEnded() const { return m_ended; }

    // "waits for 1.5 seconds": milliseconds as seconds in plain decimals, with the locale's
    // decimal separator and no trailing zeros.
    static QString waitText(qint32 milliseconds, const QLocale &locale = QLocale());

signals:
    // Tmr was (re)armed with this interval, before the time scale; for tests and diagnostics.
    void tmrArmed(int intervalMs);
    // The macro has ended; processcomplete has been raised and returned.
    void ended();

private:
    void Tmr_Timer();
    void ProgressTmr_Timer();
    void runActions(const MacroLineRecord &line);
    // Sets Tmr's interval for the line's wait (steps 6 and 8); may step CurrentLine back.
    int waitInterval(const MacroLineRecord &line);
    void armTmr(int intervalMs);
    int scaled(int intervalMs) const;
    void endMacro();

    MacroEvents &m_events;
    const std::atomic<bool> &m_cancelMe;
    QString m_thisMacrosName;
    MacroLines m_lines;
    double m_timeScale = 1.0;
    QTimer m_tmr;
    QTimer m_progressTmr;
    int CurrentLine = 0;
    qint32 MinuteChunks = 0;
    qint32 RemainingDelayMs = 0;
    bool m_ended = false;
};
