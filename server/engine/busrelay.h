#pragma once

#include "inboxline.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>

class ClientSender;

// The inbox of packets read from the bus (RS232inbox): at every tick of RS232Timer each waiting
// packet is decoded for the area presets it recalls or reports and relayed to every logged-on
// client as "RS232:" + length + ":" + packet text + " D: " + date and time + " O:" + origin.
// When the inbox runs dry, one empty relay (length 0000) goes out and the timer stops.
//
// The tick is the relay's whole latency budget, so it is a precise timer, and each tick first
// lets the bus be read (aboutToRelay): a packet that reached the port while the server was busy
// or waiting for the processor goes out in this tick rather than ten milliseconds later.
class BusRelay : public QObject
{
    Q_OBJECT

public:
    static constexpr int TickInterval = 10; // ms
    static constexpr int MaxOriginLength = 50;

    struct AreaPreset
    {
        int area;
        int preset;
    };

    explicit BusRelay(ClientSender *sender, QObject *parent = nullptr);

    // Appends to the inbox and switches RS232Timer on.
    void append(const QByteArray &packet, const InboxLine &line);
    int waiting() const { return int(m_inbox.size()); }

    // One inbox step: every waiting packet is decoded and relayed, oldest first.
    void RS232Timer_Timer();

    // The relay datagram of one packet text (its trailing blanks are removed here).
    static QByteArray relayDatagram(const QString &packetText, const QString &dateTime, const QString &origin);
    // The area and preset a packet recalls or reports, when it is a logical packet with a good
    // checksum whose opcode is a recall or a preset report and both numbers lie in 1..255.
    static std::optional<AreaPreset> decodePreset(const QByteArray &packet);

    QTimer RS232Timer;

signals:
    // A tick begins: whatever the bus has delivered by now should be appended first.
    void aboutToRelay();
    void areaPresetHeard(int area, int preset);

private:
    struct Entry
    {
        QByteArray packet;
        InboxLine line;
    };
    void relay(const Entry &entry);

    ClientSender *m_sender;
    QList<Entry> m_inbox;
};
