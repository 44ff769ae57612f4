#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Puts the simulator's writes on the line one after another, in the order they were sent, each
// no earlier than its own delay allows and at least LineGapMs after the write before it, as a
// real bus carries one message at a time. So a reply reaches the port as a read of its own
// after the echo it follows, unless a fault merges them on purpose.
class BusTransmitter : public QObject
{
    Q_OBJECT

public:
    static constexpr int LineGapMs = 15;
    using Sink = std::function<void(const QByteArray &)>;

    explicit BusTransmitter(Sink sink, QObject *parent = nullptr);

    void send(const QByteArray &bytes, int delayMs = 0);
    bool isIdle() const { return m_queue.isEmpty(); }

private:
    struct Pending
    {
        qint64 due;
        QByteArray bytes;
    };
    void writeDue();
    void arm();

    Sink m_sink;
    QElapsedTimer m_clock;
    QList<Pending> m_queue;
    QTimer m_timer;
    qint64 m_lastDue;
};
