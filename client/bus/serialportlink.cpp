#include "serialportlink.h"

#include "settingsfile.h"
#include "velonpacket.h"

#include <QSettings>

namespace {
constexpr int InitialPumpMs = 40;
constexpr int InitialUsbDelayMs = 15;
} // namespace

SerialPortLink::SerialPortLink(QObject *parent)
    : QObject(parent)
{
    RS232outboxTimer.setInterval(InitialPumpMs);
    USBDelayTimer.setInterval(InitialUsbDelayMs);
    USBDelayTimer.setSingleShot(true);
    USBDelayTimer.setTimerType(Qt::PreciseTimer);
    m_quiet.setInterval(QuietMs);
    m_quiet.setSingleShot(true);
    connect(&RS232outboxTimer, &QTimer::timeout, this, &SerialPortLink::RS232outboxTimer_Timer);
    connect(&USBDelayTimer, &QTimer::timeout, this, &SerialPortLink::USBDelayTimer_Timer);
    connect(&m_quiet, &QTimer::timeout, this, [this] { readPort(true); });
    m_abandon.setInterval(PacketFramer::AbandonAfterMs);
    m_abandon.setSingleShot(true);
    connect(&m_abandon, &QTimer::timeout, this, [this] {
        for (const QByteArray &chunk : m_framer.flush())
            handOn(chunk);
    });
    m_readPace.setInterval(ReadPaceMs);
    m_readPace.setSingleShot(true);
    connect(&m_readPace, &QTimer::timeout, &m_port, &SerialBusPort::resumeReadingNow);
    m_storeLastMessage.setInterval(LastMessageInMs);
    m_storeLastMessage.setSingleShot(true);
    // The store is a file written and flushed to disk at each change: that waits on the disk,
    // which a busy machine can make take a good part of a second. One writer thread keeps the
    // changes in order and the bus link from waiting.
    m_storeWriter.setMaxThreadCount(1);
    connect(&m_storeLastMessage, &QTimer::timeout, this, [this] {
        m_storeWriter.start([text = m_lastMessageIn] { storeLastMessageIn(text); });
    });
    connect(&m_port, &SerialBusPort::readyRead, this, &SerialPortLink::Comm1_OnComm);
    connect(&m_port, &SerialBusPort::lost, this, &SerialPortLink::portLost);
    connect(&m_port, &SerialBusPort::opened, this, [this] { m_framer.clear(); });
    m_port.setStaleDropper([this](qint64 queuedBefore) { return m_outbox.dropQueuedBefore(queuedBefore); });
}

SerialPortLink::~SerialPortLink()
{
    stopTimers();
    m_port.blockSignals(true); // whoever listened may be gone already
    m_port.close();
    m_storeWriter.waitForDone();
    if (m_storeLastMessage.isActive())
        storeLastMessageIn(m_lastMessageIn);
}

void SerialPortLink::storeLastMessageIn(const QString &text)
{
    QString error;
    const QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    if (!SettingsFile::write(store.fileName(), {{QStringLiteral("Client/LastMessageIn"), text}}, &error))
        qWarning("The last message heard could not be stored: %s", qPrintable(error));
}

SerialBusPort::OpenResult SerialPortLink::open(const SerialSettings &settings)
{
    close();
    return m_port.open(settings.comPort, settings.settingsText(), settings.portNames);
}

void SerialPortLink::close()
{
    m_quiet.stop();
    m_abandon.stop();
    USBDelayTimer.stop();
    const bool wasOpen = m_port.isOpen();
    m_port.close();
    if (wasOpen) {
        for (const QByteArray &chunk : m_framer.flush())
            handOn(chunk);
    }
    m_framer.clear();
}

void SerialPortLink::portLost()
{
    m_quiet.stop();
    m_abandon.stop();
    USBDelayTimer.stop();
    for (const QByteArray &chunk : m_framer.flush())
        handOn(chunk);
}

QString SerialPortLink::settingsText() const
{
    return m_port.settingsText();
}

void SerialPortLink::setUsbAdapterMode(bool on)
{
    m_usbAdapterMode = on;
    if (!on && USBDelayTimer.isActive()) {
        USBDelayTimer.stop();
        readPort(true);
    }
}

void SerialPortLink::setReleaseRate(int ms)
{
    if (ms > 0)
        RS232outboxTimer.setInterval(ms);
}

void SerialPortLink::send(const QByteArray &packet)
{
    resumeReading(); // its echo is read as soon as it comes
    m_outbox.append(packet, SerialBusPort::monotonicMs());
    startPump();
}

void SerialPortLink::sendNewest(const QByteArray &packet)
{
    resumeReading();
    m_outbox.replaceWaiting(packet, SerialBusPort::monotonicMs());
    startPump();
}

void SerialPortLink::stopTimers()
{
    RS232outboxTimer.stop();
    USBDelayTimer.stop();
    m_quiet.stop();
    m_abandon.stop();
}

void SerialPortLink::setTicksByHand(bool byHand)
{
    m_ticksByHand = byHand;
    if (byHand)
        RS232outboxTimer.stop();
    else if (!m_outbox.isEmpty())
        startPump();
}

void SerialPortLink::startPump()
{
    if (!m_ticksByHand && !RS232outboxTimer.isActive())
        RS232outboxTimer.start();
}

void SerialPortLink::RS232outboxTimer_Timer()
{
    if (m_pumping) {
        m_pumping = false;
        return;
    }
    m_pumping = true;
    pump();
    m_pumping = false;
}

void SerialPortLink::pump()
{
    emit outboxLengthShown(m_outbox.size());
    if (m_outbox.isEmpty()) {
        RS232outboxTimer.stop();
        return;
    }
    if (m_outbox.trimOverflow())
        emit outboxOverflowed(SerialOutbox::OverflowDrop);
    if (const auto unconfirmed = m_outbox.takeUnconfirmedHead(m_maxEchoWrites))
        emit headGivenUp(*unconfirmed, m_maxEchoWrites);
    if (m_outbox.isEmpty()) {
        RS232outboxTimer.stop();
        return;
    }
    // Write errors are passed over: the head stays and goes out again on the next tick. Only
    // writes count towards giving the head up: on a closed port packets wait for the overflow rule.
    if (m_port.isOpen()) {
        if (echoMayBeOnItsWay())
            return;
        m_port.write(m_outbox.head());
        m_outbox.countWrite();
        m_sinceHeadWrite.start();
    }
}

bool SerialPortLink::echoMayBeOnItsWay() const
{
    if (m_outbox.headWrites() == 0 || !m_sinceHeadWrite.isValid())
        return false;
    // Bytes held (a begun packet, stray bytes that may be the echo of a notice) are read to
    // their end first; the quiet and abandon timers bound that wait.
    if (m_framer.pending() > 0)
        return true;
    // In USB mode the port is read only once the line has been quiet for the USB delay: an echo
    // heard meanwhile has not been read yet. Never longer than a begun packet is waited for.
    if (m_usbAdapterMode) {
        const qint64 since = m_sinceHeadWrite.elapsed();
        if (since < PacketFramer::AbandonAfterMs + USBDelayTimer.interval() &&
            (USBDelayTimer.isActive() || since < USBDelayTimer.interval() + QuietMs))
            return true;
    }
    return false;
}

void SerialPortLink::Comm1_OnComm()
{
    if (m_usbAdapterMode) {
        USBDelayTimer.start(); // fires one delay after the last burst
        return;
    }
    readPort(false);
}

void SerialPortLink::USBDelayTimer_Timer()
{
    readPort(true);
    if (m_port.isOpen() && m_port.bytesAvailable() > 0)
        USBDelayTimer.start();
}

void SerialPortLink::readPort(bool lineQuiet)
{
    if (m_port.isOpen()) {
        const QByteArray bytes = m_port.readAll();
        for (const QByteArray &chunk : m_framer.feed(bytes))
            handOn(chunk);
        // The echo of this client's shutdown notice is known as soon as it is all there.
        for (const QByteArray &chunk : m_framer.takeStrayEcho(m_outbox.head()))
            handOn(chunk);
        // The silence that gives a begun packet up counts from the last byte heard.
        if (!bytes.isEmpty()) {
            if (m_framer.holdsBegunPacket())
                m_abandon.start();
            else
                m_abandon.stop();
        }
    }
    if (lineQuiet) {
        m_quiet.stop();
        for (const QByteArray &chunk : m_framer.flushStray())
            handOn(chunk);
    } else if (m_framer.pending() > 0) {
        m_quiet.start();
    } else {
        m_quiet.stop();
    }
    if (!m_outbox.isEmpty())
        startPump();
    if (!lineQuiet && m_outbox.isEmpty() && !m_usbAdapterMode)
        paceReading();
}

void SerialPortLink::paceReading()
{
    if (!m_port.isOpen() || m_readPace.isActive())
        return;
    // A read that took in a burst is followed at once by the next: only a read that took in
    // little rests.
    if (m_port.restAfterRead())
        m_readPace.start();
}

void SerialPortLink::resumeReading()
{
    m_readPace.stop();
    m_port.resumeReading();
}

void SerialPortLink::handOn(const QByteArray &chunk)
{
    m_outbox.retireIfEcho(chunk);
    const QString text = VelonPacket::text(chunk);
    // For an outside observer: the last message heard, in the per-user settings store. Writing
    // the store costs a file write, so a busy bus updates it once a second, not per packet.
    m_lastMessageIn = text;
    if (!m_storeLastMessage.isActive())
        m_storeLastMessage.start();
    emit chunkReceived(chunk, text);
}
