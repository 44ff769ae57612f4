#pragma once

#include "inboxline.h"
#include "packetframer.h"
#include "transmitqueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class SerialBusPort;
class MonitorLog;
class ReleaseHistory;

// The traffic on the bus port: the release timer writes the queue's head at the release rate
// until the bus echoes exactly its bytes back (a head that never echoes is dropped after a bounded
// number of writes), and the receive path cuts what the bus sends into packets, retires the head
// on its echo, logs each packet in the monitor and hands it on to the inbox.
//
// Serial mode reads as the bytes arrive; USB mode (an adapter that delivers in bursts) reads once
// the port has been quiet for the USB delay.
//
// Only what the protocol carries goes on to the clients: 8-byte frames, the shutdown notice and
// the start message. Any other bytes are line noise: dropped, counted, and reported in an
// "ERROR ***" row at most once a second.
class SerialLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int IdleInterval = 10;    // ms: the first write after the timer is switched on
    static constexpr int DefaultUsbDelay = 25; // ms: used when the stored delay is missing or 0
    // ms: how long the line stays quiet before stray bytes are let out as one chunk. A begun
    // packet waits for its rest until the framer's much longer silence gives it up.
    static constexpr int QuietInterval = 100;
    static constexpr int UsbBurstLimit = 1024;          // bytes: read at once in USB mode, quiet or not
    static constexpr qint64 NoiseReportInterval = 1000; // ms

    static inline const QString OriginEcho = QStringLiteral("Network");
    static inline const QString OriginSerial = QStringLiteral("Comms:");
    static inline const QString OriginUsb = QStringLiteral("Comms");

    SerialLink(SerialBusPort *port, TransmitQueue *queue, MonitorLog *monitor, QObject *parent = nullptr);

    ReleaseHistory *history() const { return m_history; }
    TransmitQueue *queue() const { return m_queue; }

    void setUsbMode(bool on) { m_usbMode = on; }
    bool usbMode() const { return m_usbMode; }
    // Missing or 0 gives the default delay, so USB mode still reads.
    void setUsbDelay(int milliseconds);
    int usbDelay() const { return USBDelayTimer.interval(); }
    // The milliseconds between two writes (the console's release-rate box).
    void setReleaseRate(int milliseconds);
    int releaseRate() const { return m_releaseRate; }
    void setMaxWrites(int writes) { m_maxWrites = writes; }
    int maxWrites() const { return m_maxWrites; }

    // Appends a packet to the transmit queue in its sender's turn; the caller reports a refusal.
    TransmitQueue::Refusal queuePacket(const QByteArray &packet, const QString &sender);
    // Switches ReleaseRateTimer on; a timer already running keeps its rhythm.
    void startRelease();
    // The port was (re)opened: bytes held from the old link are forgotten.
    void resetReadState();
    // Bytes of line noise dropped since the server started.
    qint64 noiseBytes() const { return m_noiseBytes; }
    // Bytes read but not yet handed on: the start of a frame, or noise still to be judged.
    qint64 heldBytes() const { return m_framer.pending(); }

    // One release tick.
    void ReleaseRateTimer_Timer();
    // The port has bytes.
    void Comm1_OnComm();
    // Serial mode: reads what the port holds now, without waiting for its notification (the
    // relay's tick asks, so that nothing that has arrived waits for the next tick). USB mode
    // keeps waiting for a quiet line.
    void readWaiting();
    // The delayed read of USB mode (and the one read after start-up in either mode).
    void USBDelayTimer_Timer();

    QTimer ReleaseRateTimer;
    QTimer USBDelayTimer;

signals:
    // A packet (or a chunk of bytes that is no packet) read from the bus, with its inbox line.
    void packetReceived(const QByteArray &packet, const InboxLine &line);
    // A release tick found the port closed: the console shows CommsErrorLabel.
    void portNotOpen();

private:
    void readSerial();
    void serialChunk(const QByteArray &chunk);
    void readUsb(bool lineQuiet);
    void usbChunk(const QByteArray &chunk);
    void flushHeld();
    void handOn(const QList<QByteArray> &chunks);
    // True when the chunk is something the protocol carries; otherwise it is counted as noise.
    bool keep(const QByteArray &chunk);
    // After bytes arrived: a begun packet is given up only after a long silence from now on.
    void watchSilence();

    SerialBusPort *m_port;
    TransmitQueue *m_queue;
    MonitorLog *m_monitor;
    ReleaseHistory *m_history;
    PacketFramer m_framer;
    QTimer m_quietTimer;
    QTimer m_abandonTimer;
    QElapsedTimer m_noiseReported;
    qint64 m_noiseBytes = 0;
    qint64 m_noiseUnreported = 0;
    bool m_usbMode = false;
    int m_releaseRate = 80;
    int m_maxWrites = 10;
};
