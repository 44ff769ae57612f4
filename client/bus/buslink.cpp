/*
 * Carries packets both ways between the client and the bus. Outgoing packets pass an area check,
 * then go to the serial outbox or, in network mode, to an injected network sender. Text heard on
 * the serial link becomes timestamped inbox lines. A 50 ms precise timer feeds each waiting line
 * to the decoder, which writes into the state, name, sensor and sensor-log members owned here.
 * Monitor lines, message boxes, waits, beeps and area rights come through std::function hooks, and
 * each hook is skipped while it is unset.
 */
#include "buslink.h"

#include "clock.h"
#include "datetext.h"
#include "inboxline.h"
#include "velonpacket.h"

// The decoder is given references to the state, names, sensors and sensor log. Those members are
// declared before m_decoder, so they are built before it can use them.
BusLink::BusLink(QObject *parent) : QObject(parent), m_decoder(m_state, m_names, m_sensors, m_sensorLog)
{
    // A precise tick: a coarse one may come tens of milliseconds late, and the inbox grows meanwhile.
    RS232inboxTimer.setInterval(InboxTickMs);
    RS232inboxTimer.setTimerType(Qt::PreciseTimer);
    connect(&RS232inboxTimer, &QTimer::timeout, this, &BusLink::RS232inboxTimer_Timer);

    // Only the text of a received chunk is kept; it is stamped with the current time and marked as
    // coming from the comms link.
    connect(&m_serial, &SerialPortLink::chunkReceived, this, [this](const QByteArray &, const QString &text) {
        appendInboxLine(InboxLine::make(text, Clock::now(), InboxLine::OriginComms));
    });
    // An outbox overflow is logged with the count of dropped packets and is also shown to the
    // operator as a critical message.
    connect(&m_serial, &SerialPortLink::outboxOverflowed, this, [this](int dropped) {
        addEvent(QStringLiteral("ERROR ***"),
                 QStringLiteral("%1 packets waiting for the bus were deleted: %2")
                     .arg(dropped)
                     .arg(OverflowMessage));
        critical(OverflowMessage);
    });
    connect(&m_serial, &SerialPortLink::headGivenUp, this, [this](const QByteArray &packet, int writes) {
        addEvent(QStringLiteral("ERROR ***"),
                 QStringLiteral("The bus did not echo %1 after %2 writes: the packet is dropped")
                     .arg(VelonPacket::trimmedText(packet))
                     .arg(writes),
                 VelonPacket::trimmedText(packet));
    });
    // A lost port is opened again by itself; the operator reads when and why in the monitor.
    connect(&m_serial.port(), &SerialBusPort::lost, this,
            [this](const QString &message) { addEvent(QStringLiteral("ERROR ***"), message); });
    connect(&m_serial.port(), &SerialBusPort::reopened, this,
            [this](const QString &message) { addEvent(QStringLiteral("System"), message); });
    connect(&m_serial.port(), &SerialBusPort::staleDropped, this,
            [this](int, const QString &message) { addEvent(QStringLiteral("ERROR ***"), message); });
    connect(&m_sensorLog, &SensorLogWriter::failed, this,
            [this](const QString &message) { addEvent(QStringLiteral("ERROR ***"), message); });
}

BusLink::~BusLink() = default;

void BusLink::setMonitorSink(MonitorSink sink)
{
    // A copy is kept for this class's own lines before the sink is moved into the decoder, so both
    // write to the same monitor.
    m_monitor = sink;
    m_decoder.setMonitorSink(std::move(sink));
}

void BusLink::wait(int ms)
{
    if (m_wait)
        m_wait(ms);
}

void BusLink::letEventsRun()
{
    if (m_letEventsRun)
        m_letEventsRun();
}

void BusLink::critical(const QString &text)
{
    if (m_critical)
        m_critical(text);
}

void BusLink::addEvent(const QString &origin, const QString &comment, const QString &packetText)
{
    // Fills the monitor line by position: origin, packet text, an empty macro, the current time
    // and the comment. Area, preset, channel and level stay empty.
    if (m_monitor)
        m_monitor(MonitorLine{
            origin, packetText, {}, DateText::dateTime(Clock::now()), comment, {}, {}, {}, {}, {}});
}

// ---------------------------------------------------------------------------------------------
// Sending

bool BusLink::mayBeSent(const QByteArray &packet)
{
    // Empty packets, packets that are not logical, and any packet while no area check is set
    // always pass.
    if (packet.isEmpty() || quint8(packet.at(0)) != VelonPacket::LogicalStart || !m_areaBlocked)
        return true;
    // The area is the packet's second byte; a one-byte logical packet is checked as area 0.
    const int area = packet.size() > 1 ? quint8(packet.at(1)) : 0;
    if (!m_areaBlocked(area))
        return true;
    if (m_monitor) {
        m_monitor(MonitorLine{QStringLiteral("Warning **"),
                              {},
                              {},
                              DateText::dateTime(Clock::now()),
                              NoPermissionComment,
                              QStringLiteral(" %1").arg(area),
                              QStringLiteral("96"),
                              {},
                              {},
                              {}});
    }
    return false;
}

void BusLink::sendRS232(const QByteArray &packet)
{
    send(packet, false);
}

void BusLink::sendNewest(const QByteArray &packet)
{
    send(packet, true);
}

void BusLink::send(const QByteArray &packet, bool replaceWaiting)
{
    if (!mayBeSent(packet))
        return;
    // In network mode the queue for the bus is the server's, out of this client's reach.
    if (m_networkMode) {
        // With network mode on and no sender set, the packet is dropped without a monitor line.
        if (m_networkSender)
            m_networkSender(packet);
        return;
    }
    if (replaceWaiting)
        m_serial.sendNewest(packet);
    else
        m_serial.send(packet);
    letEventsRun();
}

void BusLink::SendCustomCode(const QString &code)
{
    // A text that does not parse as a packet is reported in the monitor, and nothing is sent.
    const auto packet = VelonPacket::fromText(code);
    if (!packet) {
        addEvent(QStringLiteral("ERROR ***"),
                 QStringLiteral("Custom code not sent: \"%1\" is not a packet text").arg(code));
        return;
    }
    sendRS232(*packet);
}

void BusLink::SendChannelAtLevel(int area, int channelByte, int level, int fade)
{
    // Each value is cut to one byte by the quint8 casts, so a level of 300 goes out as 44.
    sendRS232(VelonPacket::logical(quint8(area), quint8(channelByte), VelonPacket::SetChannelFade,
                                   quint8(level), quint8(fade)));
}

// ---------------------------------------------------------------------------------------------
// The serial link

void BusLink::GetCommsMethod(const SerialSettings &settings)
{
    m_serial.setUsbAdapterMode(settings.usbAdapter);
    m_serial.setUsbDelay(settings.usbDelayMs);
    m_serial.setReleaseRate(settings.releaseRateMs);
    m_serial.setMaxEchoWrites(settings.maxEchoWrites);

    // The count lives for this call and never restarts: a port in use is tried OpenAttempts times.
    for (int attempt = 1;; ++attempt) {
        // Each attempt closes the port twice, with 200 and then 800 ms waits, so every try spends
        // at least a second waiting before open() is called.
        m_serial.close();
        wait(200);
        m_serial.close();
        wait(800);
        letEventsRun();
        const SerialBusPort::OpenResult result = m_serial.open(settings);
        letEventsRun();
        if (result.error == SerialBusPort::OpenError::None) {
            addEvent(
                QStringLiteral("System"),
                QStringLiteral("Initialise Comms %1 COM:%2").arg(m_serial.settingsText(), settings.comPort));
            wait(800);
            return;
        }
        // Only a port in use is retried. Attempts 1 to 4 beep and loop, and a fifth InUse falls
        // through to the message below. Any other error is reported on its first attempt.
        if (result.error == SerialBusPort::OpenError::InUse && attempt < OpenAttempts) {
            if (m_beep)
                m_beep();
            continue;
        }

        QString message;
        switch (result.error) {
        case SerialBusPort::OpenError::InUse:
            message = InUseMessage;
            break;
        case SerialBusPort::OpenError::NotAvailable:
            message = QStringLiteral("There is some problem with that port number ") + settings.comPort;
            break;
        default:
            message = QStringLiteral("There has been an error %1 during getting comms method")
                          .arg(result.errorNumber);
            break;
        }
        // The device and the system's reason: what the operator can act on.
        const QString device = result.device.isEmpty() ? QStringLiteral("no device") : result.device;
        const QString cause = QStringLiteral("%1: %2").arg(device, result.detail);
        message += QStringLiteral("\r\n\r\n") + cause;
        addEvent(QStringLiteral("ERROR ***"),
                 QStringLiteral("The bus link is not open (port %1, %2)").arg(settings.comPort, cause));
        critical(message);
        return;
    }
}

void BusLink::stopTimers()
{
    m_serial.stopTimers();
    RS232inboxTimer.stop();
}

// ---------------------------------------------------------------------------------------------
// Receiving

void BusLink::appendInboxLine(const QString &line)
{
    // Starting the timer only when it is idle matters, because QTimer::start on a running timer
    // restarts its interval. Without this check, a steady stream of lines would keep pushing the
    // next tick back.
    RS232inbox.append(line);
    if (!RS232inboxTimer.isActive())
        RS232inboxTimer.start();
}

void BusLink::RS232inboxTimer_Timer()
{
    // A tick that finds m_decoding set clears the flag and returns without decoding; the lines
    // stay for a later tick.
    if (m_decoding) {
        m_decoding = false;
        return;
    }
    m_decoding = true;
    // The timer runs on, at a steady pace, until a tick finds nothing to decode.
    if (RS232inbox.isEmpty()) {
        RS232inboxTimer.stop();
        m_decoding = false;
        return;
    }
    // Every line waiting now is decoded in this tick, so that a busy bus never builds a backlog;
    // lines that arrive meanwhile wait for the next tick.
    for (qsizetype waiting = RS232inbox.size(); waiting > 0 && !RS232inbox.isEmpty(); --waiting)
        m_decoder.decode(RS232inbox.takeFirst());
    m_decoding = false;
}
