#pragma once

#include "packetframer.h"
#include "serialbusport.h"
#include "serialoutbox.h"
#include "serialsettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

// The client's own serial port to the bus. Sending: packets wait in the outbox and the pump
// writes the head at the release rate until the bus echoes it. Receiving: the byte stream is cut
// into packets whatever the reads returned (stray bytes come out as one chunk when the line falls
// quiet; a begun packet waits for its rest until a long silence gives it up); each chunk is checked against
// the outbox head and handed on. In USB-adapter mode the port is read only once the line has been quiet for
// the USB delay, as adapters deliver a packet in bursts. A port that fails is closed and opened
// again by SerialBusPort; what it held is handed on, and the outbox waits for it.
class SerialPortLink : public QObject
{
    Q_OBJECT
public:
    // Stray bytes are handed on once the line has been quiet this long: longer than a packet's
    // gaps on a real line, shorter than the release rate. A begun packet waits longer
    // (PacketFramer::AbandonAfterMs of silence).
    static constexpr int QuietMs = 40;
    // While nothing waits for its echo, the port is read at most this often after a read that
    // took in little: a saturated bus then wakes the client for a few packets at a time instead of
    // for each one. As often as the decoder takes its inbox (BusLink::InboxTickMs): reading more
    // often decodes nothing sooner, and each rest costs the client two wake-ups. A read that took
    // in a burst (SerialBusPort::BurstReadBytes) is followed at once.
    static constexpr int ReadPaceMs = 50;

    explicit SerialPortLink(QObject *parent = nullptr);
    ~SerialPortLink() override;

    // Opens the port the settings name, with their speed and framing. The port is closed first.
    SerialBusPort::OpenResult open(const SerialSettings &settings);
    // Hands on whatever the framer held, then closes the port. The outbox is kept.
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString devicePath() const { return m_port.devicePath(); }
    // The port itself: its loss and return are told by its signals.
    SerialBusPort &port() { return m_port; }
    // "9600,n,8,1" as the open port reports it.
    QString settingsText() const;

    void setUsbAdapterMode(bool on);
    bool usbAdapterMode() const { return m_usbAdapterMode; }
    void setUsbDelay(int ms) { USBDelayTimer.setInterval(qMax(0, ms)); }
    void setReleaseRate(int ms);
    int releaseRate() const { return RS232outboxTimer.interval(); }
    void setMaxEchoWrites(int writes) { m_maxEchoWrites = qMax(1, writes); }
    int maxEchoWrites() const { return m_maxEchoWrites; }

    // Queues a packet for the bus and makes sure the pump runs.
    void send(const QByteArray &packet);
    // As send, but the packet takes the place of an unwritten one with the same address and
    // opcode (SerialOutbox::replaceWaiting).
    void sendNewest(const QByteArray &packet);
    const SerialOutbox &outbox() const { return m_outbox; }
    // The outbox pump, the USB read delay and the quiet-line timer stop.
    void stopTimers();
    // Tests only: the pump ticks only when tickByHand() is called, not at the release rate, so
    // that a test decides when the head may be written again however late its process runs.
    void setTicksByHand(bool byHand);
    void tickByHand() { RS232outboxTimer_Timer(); }
    // Bytes read from the port and not yet handed on: a begun packet, stray bytes.
    qsizetype heldBytes() const { return m_framer.pending(); }
    // How often, at most, the last packet heard is written to the settings store.
    static constexpr int LastMessageInMs = 1000;

signals:
    // One packet, or one chunk of bytes that are no packet, as read from the port; an echo of
    // the outbox head has retired it already.
    void chunkReceived(const QByteArray &chunk, const QString &packetText);
    // The pump found the outbox overfull and dropped its oldest packets.
    void outboxOverflowed(int dropped);
    // The head was written maxEchoWrites times without an echo and has been given up.
    void headGivenUp(const QByteArray &packet, int writes);
    // The outbox length, as each pump tick shows it.
    void outboxLengthShown(int length);

private:
    void RS232outboxTimer_Timer();
    // Starts the release ticks unless they run already (or a test ticks by hand).
    void startPump();
    void pump();
    void Comm1_OnComm();
    void USBDelayTimer_Timer();
    void readPort(bool lineQuiet);
    // After a read that took in little, the port rests until the pace timer ends (or something is
    // sent).
    void paceReading();
    void resumeReading();
    void handOn(const QByteArray &chunk);
    // The port failed: what the framer held goes on, the read timers stop.
    void portLost();
    // In the user's settings file, its other lines left as they stand; from the writer thread.
    static void storeLastMessageIn(const QString &text);
    // The head has been written and its echo may still come: it is not written again yet.
    bool echoMayBeOnItsWay() const;

    SerialBusPort m_port;
    PacketFramer m_framer;
    SerialOutbox m_outbox;
    QTimer RS232outboxTimer;
    QTimer USBDelayTimer;
    QTimer m_quiet;
    QElapsedTimer m_sinceHeadWrite;
    QTimer m_abandon; // silence that gives a begun packet up
    QTimer m_readPace;
    QString m_lastMessageIn;
    QTimer m_storeLastMessage;
    QThreadPool m_storeWriter;
    bool m_pumping = false;
    bool m_ticksByHand = false;
    bool m_usbAdapterMode = false;
    int m_maxEchoWrites = 10;
};
