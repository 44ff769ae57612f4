#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A bus on a pseudo-terminal pair opened by the test itself: the server opens the slave side as
// its serial port, the test holds the master. With echo on, every byte the server writes comes
// straight back, as the bus interface echoes what it puts on the bus; inject() plays a packet
// that some other device sent. (Stands in until the shared bus simulator fixture is available.)
class PtyBus : public QObject
{
    Q_OBJECT

public:
    PtyBus();
    ~PtyBus() override;
    PtyBus(const PtyBus &) = delete;
    PtyBus &operator=(const PtyBus &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    void setEcho(bool on) { m_echo = on; }
    void inject(const QByteArray &bytes);
    // Every byte the server has written so far.
    QByteArray written() const { return m_written; }
    void clearWritten() { m_written.clear(); }

signals:
    void bytesFromServer(const QByteArray &bytes);

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    bool m_echo = true;
    QByteArray m_written;
};
