#pragma once

#include "pseudoterminal.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// A raw pseudo-terminal pair for tests that play the far end of a serial line themselves,
// without the simulator: the code under test opens slavePath() as its port, the test reads what
// it wrote (masterData) and answers with writeMaster. openSlave() gives the test the port side
// as well, for tests of the terminal itself. Bytes written to the master while no one holds the
// slave open are dropped, as on a port no one has open.
class PtyPair : public QObject
{
    Q_OBJECT

public:
    PtyPair();
    ~PtyPair() override;

    bool isValid() const { return m_pty.isOpen(); }
    QString slavePath() const { return m_pty.slavePath(); }
    int masterFd() const { return m_pty.masterFd(); }
    bool isSlaveOpen() const { return m_pty.isSlaveOpen(); }

    bool writeMaster(const QByteArray &bytes) { return m_pty.write(bytes); }
    // Everything read from the master side so far: what the port side wrote.
    QByteArray masterData() const { return m_masterData; }
    QByteArray takeMasterData();
    // Runs the event loop until the master side holds at least count bytes.
    bool waitForMasterData(qsizetype count, int timeoutMs = 5000);

    // The port side opened by the test (raw, non-blocking); closed by closeSlave or the destructor.
    bool openSlave();
    void closeSlave();
    bool writeSlave(const QByteArray &bytes);
    QByteArray slaveData() const { return m_slaveData; }
    QByteArray takeSlaveData();
    bool waitForSlaveData(qsizetype count, int timeoutMs = 5000);

signals:
    void masterReceived(const QByteArray &bytes);
    void slaveReceived(const QByteArray &bytes);

private:
    void readSlave();

    PseudoTerminal m_pty;
    QByteArray m_masterData;
    int m_slave = -1;
    QSocketNotifier *m_slaveNotifier = nullptr;
    QByteArray m_slaveData;
};
