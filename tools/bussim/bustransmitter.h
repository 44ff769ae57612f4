#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Puts the simulator's writes on the line one after another, in the order they were sent, each
// no earlier than its own delay allows and no earlier than the line has carried the write before
// it, at the line's own speed: a real bus carries one message at a time, and at 9600 baud a
// packet of 8 bytes (10 bits each) takes 8.33 ms. So a reply reaches the port as a read of its
// own after the echo it follows, unless a fault merges them on purpose, and a busy bus carries
// as many packets a second as its baud rate allows. The pace is kept from write to write: a turn
// of the event loop that comes late shortens the next wait instead of slowing the line down.
class BusTransmitter : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QByteArray &)>;
    // The nanoseconds the line takes to carry a number of bytes.
    using LineTime = std::function<qint64(qsizetype bytes)>;

    BusTransmitter(Sink sink, LineTime lineTime, QObject *parent = nullptr);

    void send(const QByteArray &bytes, int delayMs = 0);
    bool isIdle() const { return m_queue.isEmpty(); }

private:
    struct Pending
    {
        qint64 dueNs;
        QByteArray bytes;
    };
    void writeDue();
    void arm();

    Sink m_sink;
    LineTime m_lineTime;
    QElapsedTimer m_clock;
    QList<Pending> m_queue;
    QTimer m_timer;
    qint64 m_lineFreeNs = 0; // when the line has carried everything queued so far
};
