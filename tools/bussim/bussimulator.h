#pragma once

#include "buildingmodel.h"
#include "busfault.h"
#include "bustransmitter.h"
#include "packetframer.h"
#include "pseudoterminal.h"

#include <QObject>
#include <QTimer>

class BusLog;
class ControlCommand;

// A simulated lighting bus on a pseudo-terminal. Whatever a program writes to the port is cut
// into packets and echoed, as the bus echoes every message; the building's devices hear it and
// their answers follow the echo. A control channel injects packets as if a wall panel sent them,
// asks the building's state and switches line faults on and off.
class BusSimulator : public QObject
{
    Q_OBJECT

public:
    // Stray bytes (no whole packet) are echoed once the line has been quiet this long.
    static constexpr int QuietMs = 30;
    // A device answers a question this long after it heard it (the echo is on the line first),
    // as the devices of a real bus take a moment; so the answer comes as a read of its own.
    static constexpr int AnswerMs = 15;

    BusSimulator(const BusBuilding &building, BusLog &log, QObject *parent = nullptr);

    bool open(QString *error);
    QString devicePath() const { return m_pty.slavePath(); }
    BusFault fault() const { return m_fault; }

    // Runs one control command and returns its one-line answer, "OK ..." or "ERR ...".
    QString execute(const QString &line);

signals:
    // The quit command was given; emitted after execute() has returned its answer.
    void quitRequested();

private:
    void fromPort(const QByteArray &bytes);
    void lineQuiet();
    void heardFromPort(const QByteArray &chunk);
    void echo(QByteArray chunk);
    void answer(const QByteArray &heard);
    void put(const QByteArray &bytes, int delayMs = 0);
    void writeToPort(const QByteArray &bytes);
    QString runCommand(const ControlCommand &command);
    void inject(const QByteArray &bytes);
    void setFault(const BusFault &fault);
    int delayMs() const { return m_fault.mode == BusFault::Delay ? m_fault.ms : 0; }

    BusLog &m_log;
    BuildingModel m_model;
    PseudoTerminal m_pty;
    PacketFramer m_framer;
    QTimer m_quiet;
    BusTransmitter m_transmitter;
    BusFault m_fault;
    QByteArray m_held; // an echo the merge fault holds back
};
