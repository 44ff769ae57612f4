#pragma once

#include "taskloommessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QIODevice;

// Cuts the byte stream of one direction of the taskloom protocol into messages, whatever the reads
// returned: a read may hold part of a message or several. Messages come out one at a time, in order,
// and each is taken off the buffer before it is handed out, so a handler that lets events run (and so
// feeds more bytes in nested) still sees every message once and in order.
//
// A frame that is too long or a body that does not decode ends the stream: protocolError is emitted
// once and every later byte is ignored, because nothing after a broken frame can be trusted.
class TaskloomChannel : public QObject
{
    Q_OBJECT

public:
    explicit TaskloomChannel(QObject *parent = nullptr);

    // Reads the device whenever it has data (QProcess, QLocalSocket, a test buffer).
    void attach(QIODevice *device);
    // Adds bytes read by the caller and hands out every message now complete.
    void feed(const QByteArray &bytes);

    bool hasFailed() const { return m_failed; }
    // Bytes held back waiting for the rest of a message.
    qsizetype pending() const { return m_buffer.size(); }

signals:
    void messageReceived(const TaskloomMessage &message);
    void protocolError(const QString &sentence);

private:
    void readDevice();
    void deliver();
    void fail(const QString &sentence);

    QPointer<QIODevice> m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};
