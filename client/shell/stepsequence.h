#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// An ordered list of named steps, run one after the other: the client's start-up and shutdown.
// A step may first show a splash text and wait; its action then runs. A step whose action
// comes with a later part of the client has no action yet: it keeps its place, splash text
// and wait, and does nothing else.
class StepSequence : public QObject
{
    Q_OBJECT
public:
    struct Step
    {
        int number = 0;
        QString name;
        QString splashText; // empty: the splash is left as it is
        int waitMs = 0;     // busy wait after the splash text and before the action
        // Returns false when the sequence cannot go on. Empty: not built yet.
        std::function<bool()> action;
    };

    enum class Outcome { Completed, Failed, Stopped };

    explicit StepSequence(QObject *parent = nullptr);

    void setSteps(QList<Step> steps) { m_steps = std::move(steps); }
    const QList<Step> &steps() const { return m_steps; }

    void setSplash(std::function<void(const QString &)> splash) { m_splash = std::move(splash); }
    void setWait(std::function<void(int)> wait) { m_wait = std::move(wait); }
    // Checked before every step: true ends the run (Outcome::Stopped).
    void setStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }

    Outcome run();
    // The step that failed or before which the run stopped (0 when completed).
    int lastStep() const { return m_lastStep; }

signals:
    void stepStarted(int number, const QString &name);

private:
    QList<Step> m_steps;
    std::function<void(const QString &)> m_splash;
    std::function<void(int)> m_wait;
    std::function<bool()> m_stop;
    int m_lastStep = 0;
};
