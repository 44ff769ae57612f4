#pragma once

#include "bussimprocess.h"
#include "fakemodemlines.h"
#include "ptybus.h"
#include "serialbusport.h"
#include "serverengine.h"

#include <QMap>
#include <QString>
#include <memory>

// A server engine on a bus and a loopback address, from settings written afresh: 9600,n,8,1 on
// the bus's device path, the given local and broadcast addresses, and any further "Section/Key"
// values the test names. The bus is a pseudo-terminal the test drives itself, or the bus
// simulator with its building.
class ServerFixture
{
public:
    using Extra = QMap<QString, QString>;
    enum class Bus { Pty, Simulator };

    ServerFixture(const QString &localIp, const QString &broadcast, const Extra &extra = {}, Bus kind = Bus::Pty);

    // Clears the store and writes the settings of a server on this bus.
    static void writeSettings(const QString &devicePath, const QString &localIp, const QString &broadcast,
                              const Extra &extra);

    bool ready() const { return outcome.portError == SerialBusPort::OpenError::None && outcome.bind.bound; }
    // Why the fixture is not ready, for QSKIP/QVERIFY2 messages.
    QString problem() const;
    // Binding a port below 1024 was refused: the test cannot run here.
    bool bindRefused() const { return outcome.bind.privileged; }

    PtyBus bus;
    std::unique_ptr<BusSimProcess> simulator;
    FakeModemLines lines;
    SerialBusPort port;
    std::unique_ptr<ServerEngine> engine;
    ServerEngine::OpenOutcome outcome;
};
