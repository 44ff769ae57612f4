/*
 * Queues bus packets with their inbox lines and, at each tick of the precise 10 ms timer, sends
 * every waiting packet to all clients through ClientSender, first announcing any area preset it
 * carries.
 */
#include "busrelay.h"

#include "clientsender.h"
#include "velonpacket.h"

BusRelay::BusRelay(ClientSender *sender, QObject *parent)
    : QObject(parent)
    , m_sender(sender)
{
    RS232Timer.setInterval(TickInterval);
    // A coarse timer may fire a tenth of the interval late, a fifth of the relay's margin.
    RS232Timer.setTimerType(Qt::PreciseTimer);
    connect(&RS232Timer, &QTimer::timeout, this, &BusRelay::RS232Timer_Timer);
}

void BusRelay::append(const QByteArray &packet, const InboxLine &line)
{
    m_inbox.append(Entry{packet, line});
    // A running timer is left alone, as restarting it would push the next tick back with every
    // packet.
    if (!RS232Timer.isActive())
        RS232Timer.start();
}

void BusRelay::RS232Timer_Timer()
{
    emit aboutToRelay();
    if (m_inbox.isEmpty()) {
        RS232Timer.stop();
        // Receivers ignore a relay of length 0; it tells them the server is alive.
        m_sender->relayToAll(relayDatagram(QString(), QString(), QString()));
        return;
    }
    // Every waiting packet goes now: one per tick would cap the server below a busy bus.
    const QList<Entry> batch = std::exchange(m_inbox, {});
    // The inbox was emptied before this loop, so packets appended while the batch is relayed wait
    // for the next tick.
    for (const Entry &e : batch)
        relay(e);
}

void BusRelay::relay(const Entry &entry)
{
    if (const auto heard = decodePreset(entry.packet))
        emit areaPresetHeard(heard->area, heard->preset);
    m_sender->relayToAll(
        relayDatagram(entry.line.packetText, entry.line.dateTime, entry.line.origin.left(MaxOriginLength)));
}

QByteArray BusRelay::relayDatagram(const QString &packetText, const QString &dateTime, const QString &origin)
{
    QString text = packetText;
    // Example: "12 34  " loses its two trailing blanks and goes out as "RS232:0005:12 34 D: ...";
    // the length counts the trimmed text, padded to four digits.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return QStringLiteral("RS232:%1:%2 D: %3 O:%4")
        .arg(text.size(), 4, 10, QLatin1Char('0'))
        .arg(text, dateTime, origin)
        .toLatin1();
}

std::optional<BusRelay::AreaPreset> BusRelay::decodePreset(const QByteArray &packet)
{
    if (packet.size() != VelonPacket::Size || !VelonPacket::isValid(packet) ||
        quint8(packet.at(0)) != VelonPacket::LogicalStart)
        return std::nullopt;
    const int area = quint8(packet.at(1));
    const int data1 = quint8(packet.at(2));
    const int opcode = quint8(packet.at(3));
    const int bank = quint8(packet.at(5));
    int preset = 0;
    // Example: bank 2 with opcode 0x01 gives 2 * 8 + 1 + 1 = 18; opcode 0x0B in bank 0 gives 0 + 1
    // + 5 = 6; a select or report takes the first data byte plus one.
    if (opcode <= 0x03)
        preset = bank * 8 + opcode + 1;
    else if (opcode >= 0x0A && opcode <= 0x0D)
        preset = bank * 8 + opcode - 0x0A + 5;
    else if (opcode == VelonPacket::SelectPreset || opcode == VelonPacket::CurrentPresetReport)
        preset = data1 + 1;
    // Any other opcode leaves the preset at 0 and is dropped here.
    if (area < 1 || area > 255 || preset < 1 || preset > 255)
        return std::nullopt;
    return AreaPreset{area, preset};
}
