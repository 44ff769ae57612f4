#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

// The area test sweep of the configuration dialog: recalls preset 1 in areas 1 to 255, one area
// a second, through the client's send path. It runs on the window events (a timer), so the client
// keeps working meanwhile; once started it runs to the end.
class AreaTestSweep : public QObject
{
    Q_OBJECT
public:
    static const QString Question;

    explicit AreaTestSweep(QObject *parent = nullptr);

    void setSender(std::function<void(const QByteArray &packet)> send) { m_send = std::move(send); }
    bool canSend() const { return bool(m_send); }
    // Tests shorten the pause between two areas.
    void setInterval(int ms) { m_timer.setInterval(ms); }

    bool isRunning() const { return m_nextArea > 0; }
    int nextArea() const { return m_nextArea; }

    // Sends area 1 at once and the others at each tick; does nothing while a sweep runs.
    void start();

signals:
    void finished();

private:
    void sendNext();

    std::function<void(const QByteArray &)> m_send;
    QTimer m_timer;
    int m_nextArea = 0; // 0 while no sweep runs
};
