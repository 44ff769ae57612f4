#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

// A train of RTS inversions with pauses, run from a timer: the bus interface's watchdog wants
// one at start-up (twenty inversions) and one at exit (ten). The train runs between the server's
// other events instead of blocking them.
class LinePulseTrain : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        bool invert; // invert RTS, then wait
        int wait;    // ms
    };

    explicit LinePulseTrain(QObject *parent = nullptr);

    // Ten inversions step ms apart, a pause, ten more (about 4.5 s with the defaults).
    static QList<Step> startup(int step = 200, int pause = 500);
    // Five inversions, a pause, five more, a pause (about 2.6 s with the defaults).
    static QList<Step> exit(int step = 200, int pause = 300);

    void start(const QList<Step> &steps);
    bool isRunning() const { return m_timer.isActive() || m_next < m_steps.size(); }

signals:
    void invertRts();
    void finished();

private:
    void runNext();

    QList<Step> m_steps;
    qsizetype m_next = 0;
    QTimer m_timer;
};
