#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// A pseudo-terminal whose master side this object holds and whose slave side any program can
// open as a serial port. The slave is raw, so every byte 0-255 passes untouched in both
// directions. The slave may be opened and closed any number of times: while no one holds it,
// bytes written to the master are dropped (as on a serial port no one has open) and the master
// waits for the next open.
class PseudoTerminal : public QObject
{
    Q_OBJECT

public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // True while some program holds the slave side open.
    bool isSlaveOpen() const;
    // Writes all bytes to the slave's input. False when no one holds the slave open or the
    // bytes could not all be written.
    bool write(const QByteArray &bytes);

    // Raw mode: no echo, no line editing, no character translation, 8 data bits, no parity.
    static bool makeRaw(int fd);

    // The nanoseconds one character takes on the line at the speed and framing the program on
    // the slave side set (start bit, data bits, parity, stop bits). A pseudo-terminal starts at
    // 38400 baud; a speed this table does not know (or none) counts as 9600.
    qint64 characterNs() const;
    static qint64 characterNs(int baud, int dataBits, bool parity, int stopBits);

signals:
    void received(const QByteArray &bytes);
    void slaveOpened();
    void slaveClosed();

private:
    void readMaster();
    void watchForOpen();

    int m_master = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    // While the slave is closed the master reports a hang-up on every poll; it is checked on a
    // timer instead of by the notifier, which would otherwise fire without pause.
    QTimer m_openPoll;
    bool m_slaveOpen = false;
};
