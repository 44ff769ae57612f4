#include "seriallink.h"

#include "busnotice.h"
#include "serialbusport.h"
#include "clock.h"
#include "datetext.h"
#include "monitorlog.h"
#include "releasehistory.h"
#include "transmitqueue.h"
#include "velonpacket.h"

#include <algorithm>

SerialLink::SerialLink(SerialBusPort *port, TransmitQueue *queue, MonitorLog *monitor, QObject *parent)
    : QObject(parent), m_port(port), m_queue(queue), m_monitor(monitor), m_history(new ReleaseHistory(this))
{
    ReleaseRateTimer.setInterval(IdleInterval);
    connect(&ReleaseRateTimer, &QTimer::timeout, this, &SerialLink::ReleaseRateTimer_Timer);
    USBDelayTimer.setSingleShot(true);
    USBDelayTimer.setInterval(DefaultUsbDelay);
    connect(&USBDelayTimer, &QTimer::timeout, this, &SerialLink::USBDelayTimer_Timer);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(QuietInterval);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] { handOn(m_framer.flushStray()); });
    m_abandonTimer.setSingleShot(true);
    m_abandonTimer.setInterval(PacketFramer::AbandonAfterMs);
    connect(&m_abandonTimer, &QTimer::timeout, this, &SerialLink::flushHeld);
    connect(port, &SerialBusPort::readyRead, this, &SerialLink::Comm1_OnComm);
}

void SerialLink::setUsbDelay(int milliseconds)
{
    USBDelayTimer.setInterval(milliseconds > 0 ? milliseconds : DefaultUsbDelay);
}

void SerialLink::setReleaseRate(int milliseconds)
{
    m_releaseRate = milliseconds;
}

TransmitQueue::Refusal SerialLink::queuePacket(const QByteArray &packet, const QString &sender)
{
    return m_queue->enqueue(packet, sender, Clock::now(), SerialBusPort::monotonicMs());
}

void SerialLink::startRelease()
{
    if (!ReleaseRateTimer.isActive())
        ReleaseRateTimer.start();
}

void SerialLink::resetReadState()
{
    m_framer.clear();
    m_quietTimer.stop();
    m_abandonTimer.stop();
}

void SerialLink::ReleaseRateTimer_Timer()
{
    // A box text that reads 0 while being typed must not turn the timer into a busy loop, nor
    // must a closed port keep it at the short first interval.
    ReleaseRateTimer.setInterval(std::max(m_releaseRate, IdleInterval));
    if (!m_port->isOpen()) {
        emit portNotOpen();
        return;
    }

    // A head the bus never echoes would block every client for as long as the server runs.
    while (!m_queue->isEmpty() && m_queue->head().writes >= m_maxWrites) {
        const TransmitQueue::Entry dropped = m_queue->takeHead();
        m_monitor->add(MonitorLog::TypeError, VelonPacket::trimmedText(dropped.packet), Clock::now(),
                       QStringLiteral("No echo after %1 writes, dropped (from %2)")
                           .arg(m_maxWrites)
                           .arg(dropped.sender));
    }
    if (m_queue->isEmpty()) {
        ReleaseRateTimer.stop();
        ReleaseRateTimer.setInterval(IdleInterval);
        return;
    }
    m_port->write(m_queue->head().packet);
    m_queue->noteHeadWritten();
    m_history->append(m_queue->head().line);
}

void SerialLink::Comm1_OnComm()
{
    if (!m_usbMode) {
        readSerial();
        return;
    }
    // USB mode reads once the port has been quiet for the delay; a burst that fills the
    // adapter's buffer is read at once so that nothing overflows while the bus stays busy.
    if (m_port->bytesAvailable() >= UsbBurstLimit)
        readUsb(false);
    else
        USBDelayTimer.start();
}

void SerialLink::readWaiting()
{
    if (!m_usbMode)
        m_port->readWaiting();
}

void SerialLink::readSerial()
{
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    handOn(m_framer.feed(bytes));
    // The echo of a client's shutdown notice retires it before the next write.
    if (!m_queue->isEmpty())
        handOn(m_framer.takeStrayEcho(m_queue->head().packet));
    watchSilence();
    if (m_framer.pending() > 0)
        m_quietTimer.start();
    else
        m_quietTimer.stop();
}

void SerialLink::flushHeld()
{
    handOn(m_framer.flush());
}

void SerialLink::watchSilence()
{
    if (m_framer.holdsBegunPacket())
        m_abandonTimer.start();
    else
        m_abandonTimer.stop();
}

void SerialLink::handOn(const QList<QByteArray> &chunks)
{
    for (const QByteArray &chunk : chunks) {
        if (!keep(chunk))
            continue;
        if (m_usbMode)
            usbChunk(chunk);
        else
            serialChunk(chunk);
    }
}

bool SerialLink::keep(const QByteArray &chunk)
{
    if (chunk.size() == VelonPacket::Size) {
        const auto start = quint8(chunk.front());
        if (start == VelonPacket::LogicalStart || start == VelonPacket::PhysicalStart)
            return true;
    }
    if (BusNotice::isNotice(chunk))
        return true;
    m_noiseBytes += chunk.size();
    m_noiseUnreported += chunk.size();
    if (!m_noiseReported.isValid() || m_noiseReported.elapsed() >= NoiseReportInterval) {
        m_monitor->add(MonitorLog::TypeError, VelonPacket::trimmedText(chunk.left(VelonPacket::Size)),
                       Clock::now(),
                       QStringLiteral("Line noise dropped: %1 bytes (%2 since start)")
                           .arg(m_noiseUnreported)
                           .arg(m_noiseBytes));
        m_noiseUnreported = 0;
        m_noiseReported.start();
    }
    return false;
}

void SerialLink::serialChunk(const QByteArray &chunk)
{
    const QDateTime now = Clock::now();
    const QString text = VelonPacket::text(chunk);
    if (!m_queue->isEmpty() && m_queue->head().packet == chunk) {
        const TransmitQueue::Entry head = m_queue->takeHead();
        // The sender as the waiting list shows it between "from" and "at", blanks included.
        m_monitor->add(MonitorLog::TypeEcho, VelonPacket::trimmedText(chunk), now,
                       QLatin1Char(' ') + head.sender + QLatin1Char(' '));
        emit packetReceived(chunk, InboxLine{text, DateText::dateTime(now), OriginEcho});
        return;
    }
    // Fewer than eight bytes compare the checksum of what came with 0.
    const quint8 expected = VelonPacket::checksum(chunk.left(VelonPacket::Size - 1));
    const quint8 byte8 = chunk.size() >= VelonPacket::Size ? quint8(chunk.at(VelonPacket::Size - 1)) : 0;
    m_monitor->add(expected == byte8 ? MonitorLog::TypeSerial : MonitorLog::TypeError,
                   VelonPacket::trimmedText(chunk), now, QStringLiteral("Com Port"));
    emit packetReceived(chunk, InboxLine{text, DateText::dateTime(now), OriginSerial});
}

void SerialLink::usbChunk(const QByteArray &chunk)
{
    if (!m_queue->isEmpty() && m_queue->head().packet == chunk)
        m_queue->takeHead();
    emit packetReceived(chunk,
                        InboxLine{VelonPacket::text(chunk), DateText::dateTime(Clock::now()), OriginUsb});
}

void SerialLink::USBDelayTimer_Timer()
{
    USBDelayTimer.stop();
    if (!m_port->isOpen())
        return;
    if (!m_usbMode) {
        readSerial();
        return;
    }
    readUsb(true);
    if (m_port->bytesAvailable() > 0)
        USBDelayTimer.start();
}

void SerialLink::readUsb(bool lineQuiet)
{
    QList<QByteArray> chunks = m_framer.feed(m_port->readAll());
    // After a quiet spell stray bytes are complete; a begun packet waits for its rest.
    if (lineQuiet)
        chunks += m_framer.flushStray();
    handOn(chunks);
    watchSilence();
}
