#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// The serial port to the bus, as the client and the server both keep it: opened by its configured
// name (a port number or a path, see SerialPortPath) with a line settings text, and kept open.
//
// Any error of the open port closes it at once: a device that went away otherwise leaves the port
// open and signalling, which spins a core. lost() says which port and why, and the port is then
// opened again by its configured name every reopenInterval(), the name resolved afresh at each try
// (a link such as /dev/serial/by-id/... may point at another ttyUSBn when an adapter comes back);
// reopened() says when it is back. Packets that waited longer than staleAfter() for a lost port
// would reach the bus long after anyone expected them: at each try the owner's stale dropper
// removes them, and staleDropped() counts them once the port is back.
class SerialBusPort : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReopenIntervalMs = 3000;
    static constexpr int StaleAfterMs = 5000;
    // A read this large is a burst: a 9600-baud line takes more than a second to carry it, and
    // a rest lets only a few packets pile up.
    static constexpr qsizetype BurstReadBytes = 1024;

    enum class OpenError
    {
        None,
        InUse,        // held by another program
        NotAvailable, // no such device on this PC
        Settings,     // the line settings text is not one a port takes
        Other,
    };
    struct OpenResult
    {
        OpenError error = OpenError::None;
        int errorNumber = 0; // QSerialPort::SerialPortError
        QString device;      // the device the configured name led to, or a description of it
        QString detail;      // why, in the serial layer's words
    };
    // Removes what waits for the port that was queued before the moment (monotonicMs()); returns
    // how many packets it removed.
    using StaleDropper = std::function<int(qint64 queuedBefore)>;

    explicit SerialBusPort(QObject *parent = nullptr);
    ~SerialBusPort() override;

    // Opens the device the configured name leads to now, with the line settings ("9600,n,8,1").
    // A port open already is closed first; reopening after a loss stops.
    OpenResult open(const QString &configured, const QString &lineSettings,
                    const QStringList &operatorNames = {});
    // Closed on purpose: it stays closed.
    void close();
    // After a failed open: the device may come (back), so it is tried as after a loss.
    void keepTrying();

    bool isOpen() const { return m_port.isOpen(); }
    // Lost (or not opened) and being tried again.
    bool isReopening() const { return m_reopen.isActive(); }
    QString configuredName() const { return m_configured; }
    // The device of the open port; empty while closed.
    QString devicePath() const { return m_port.isOpen() ? m_device : QString(); }
    // Why the last open failed or the port was lost.
    QString errorString() const { return m_error; }
    // "9600,n,8,1" as the open port reports its line.
    QString settingsText() const;

    qint64 write(const QByteArray &bytes);
    QByteArray readAll();
    // Takes in what the device holds now, as its notification would a moment later: readyRead()
    // follows at once when bytes were waiting. Nothing happens when none are. For a timer's tick:
    // the event loop gives timers their turn after the port's own notification of the same
    // moment; called from a posted event it could leave that notification nothing to read, which
    // QSerialPort takes for a failed device.
    void readWaiting();
    // Reading rests until resumeReading(): what comes stays in the device (the port takes in one
    // byte at most) and readyRead() is not emitted, so that a busy line wakes the owner a few
    // packets at a time rather than for each. resumeReading() lets the event loop take in all
    // that waits, and readyRead() follows when anything does. Closing or losing the port ends a
    // rest.
    void restReading();
    // After a read: rests as restReading() does when that read took in little, as a line at its
    // own rate brings between two reads. A read of BurstReadBytes or more found the line far
    // ahead of the owner (a burst faster than the line's rate, or bytes that piled up while the
    // owner was busy): the port keeps listening, so the next read follows at once, and a burst is
    // taken in as fast as it comes. Returns whether reading rests.
    bool restAfterRead();
    void resumeReading();
    // For a timer's tick (the owner's pace): as resumeReading(), and what waited is taken in and
    // told at once, before this returns, rather than over two more turns of the event loop. Safe
    // only here: during the rest the port did not listen, so no notification of this moment can
    // find the bytes gone.
    void resumeReadingNow();
    bool isResting() const { return m_resting; }
    qint64 bytesAvailable() const { return m_port.bytesAvailable(); }
    // The port itself, for its modem-control lines.
    QSerialPort *serialPort() { return &m_port; }

    void setReopenInterval(int ms);
    int reopenInterval() const { return m_reopen.interval(); }
    void setStaleAfter(int ms) { m_staleAfter = qMax(0, ms); }
    int staleAfter() const { return m_staleAfter; }
    void setStaleDropper(StaleDropper dropper) { m_dropper = std::move(dropper); }

    // Milliseconds of a clock that never jumps, for the moments packets were queued at.
    static qint64 monotonicMs();

signals:
    void readyRead();
    // The port has been opened (also again after a loss).
    void opened();
    // The open port failed and has been closed; the text names the port and why.
    void lost(const QString &message);
    // A lost port is open again.
    void reopened(const QString &message);
    // Packets that waited too long for the lost port were dropped.
    void staleDropped(int count, const QString &message);

private:
    OpenResult openDevice(const QString &device);
    void onError(QSerialPort::SerialPortError error);
    void fail();
    void tryReopen();
    void dropStale();
    void reportStale();
    QString portName() const;
    // Ends a rest: the port listens again. Returns whether it holds a byte taken in during the rest.
    bool endRest();
    // readyRead() for bytes taken in during a rest, unless the port's own notification has
    // handed them on meanwhile.
    void announceHeldBytes();

    QSerialPort m_port;
    QTimer m_reopen;
    QString m_configured;
    QString m_lineSettings;
    QStringList m_operatorNames;
    QString m_device;
    QString m_error;
    StaleDropper m_dropper;
    int m_staleAfter = StaleAfterMs;
    int m_staleDropped = 0;
    bool m_opening = false;
    bool m_failing = false;
    bool m_lost = false;
    bool m_resting = false;
    qsizetype m_lastRead = 0; // bytes the last readAll() took in
};
