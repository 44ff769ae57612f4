/*
 * Collects bytes from an attached device or from feed() in one buffer, and deliver() takes
 * complete length-prefixed frames off its front, decoding each body into a message. The first
 * oversized length or undecodable body puts the channel into a failed state that drops all later
 * input.
 */
#include "taskloomchannel.h"

#include <QIODevice>
#include <QtEndian>

TaskloomChannel::TaskloomChannel(QObject *parent) : QObject(parent) {}

void TaskloomChannel::attach(QIODevice *device)
{
    // Only the old device's connections to this channel are cut; bytes already buffered stay and
    // are joined by the new device's stream.
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    if (device)
        connect(device, &QIODevice::readyRead, this, &TaskloomChannel::readDevice);
}

void TaskloomChannel::readDevice()
{
    if (m_device)
        feed(m_device->readAll());
}

void TaskloomChannel::feed(const QByteArray &bytes)
{
    if (m_failed)
        return;
    m_buffer.append(bytes);
    deliver();
}

void TaskloomChannel::deliver()
{
    // m_failed is checked again on each pass because a nested feed() from a message handler may
    // have failed the stream.
    while (!m_failed && m_buffer.size() >= TaskloomMessage::LengthPrefixSize) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // The length is checked before waiting for the body, so a garbled prefix fails at once
        // instead of buffering up to 4 GB.
        if (length > TaskloomMessage::MaxBodySize) {
            fail(QStringLiteral("A taskloom message of %1 bytes arrived; the stream is broken.").arg(length));
            return;
        }
        const qsizetype frameSize = TaskloomMessage::LengthPrefixSize + qsizetype(length);
        if (m_buffer.size() < frameSize)
            return; // wait for the rest
        const QByteArray body = m_buffer.mid(TaskloomMessage::LengthPrefixSize, length);
        m_buffer.remove(0, frameSize);
        QString error;
        const std::optional<TaskloomMessage> message = TaskloomMessage::decodeBody(body, &error);
        if (!message) {
            fail(error);
            return;
        }
        emit messageReceived(*message);
    }
}

void TaskloomChannel::fail(const QString &sentence)
{
    m_failed = true;
    m_buffer.clear();
    emit protocolError(sentence);
}
