/*
 * Builds the server under test. It picks the bus, writes fresh settings, creates the engine on the
 * fixture's own port and modem lines, and opens communications once. The outcome is kept for
 * ready(), problem() and bindRefused().
 */
#include "serverfixture.h"

#include "clock.h"
#include "monitorlog.h"
#include "serversettings.h"

#include <QSettings>

ServerFixture::ServerFixture(const QString &localIp, const QString &broadcast, const Extra &extra, Bus kind)
{
    // The simulator must exist before the settings are written, because its device path then takes
    // the pseudo-terminal's place as the port.
    if (kind == Bus::Simulator)
        simulator = std::make_unique<BusSimProcess>();
    writeSettings(simulator ? simulator->devicePath() : bus.slavePath(), localIp, broadcast, extra);
    // The port and lines members are declared before the engine, so they outlive it when the
    // fixture is destroyed.
    engine = std::make_unique<ServerEngine>(&port, &lines);
    engine->monitor()->restart(Clock::now());
    outcome = engine->OpenComms();
}

void ServerFixture::writeSettings(const QString &devicePath, const QString &localIp, const QString &broadcast,
                                  const Extra &extra)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, ServerSettings::Organisation,
                    ServerSettings::Application);
    // Clearing first stops values from an earlier fixture, extras included, from leaking into this
    // one.
    store.clear();
    store.setValue(QStringLiteral("Comms/Baud"), QStringLiteral("9600"));
    store.setValue(QStringLiteral("Comms/Parity"), QStringLiteral("none"));
    store.setValue(QStringLiteral("Comms/Databits"), QStringLiteral("8"));
    store.setValue(QStringLiteral("Comms/StopBits"), QStringLiteral("1"));
    store.setValue(QStringLiteral("Comms/ComPort"), devicePath);
    store.setValue(QStringLiteral("Comms/LocalIP"), localIp);
    store.setValue(QStringLiteral("Comms/BroadcastAddress"), broadcast);
    store.setValue(QStringLiteral("ServerType/Primary"), QStringLiteral("True"));
    // Extras are written after the defaults, so a key such as ServerType/Primary overrides the
    // value set above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
}

// The checks follow the order of set-up, so the earliest failure is the one reported.
QString ServerFixture::problem() const
{
    if (simulator && !simulator->isRunning())
        return QStringLiteral("bus simulator: ") + simulator->errorText();
    if (!bus.isOpen())
        return QStringLiteral("no pseudo-terminal");
    if (outcome.portError != SerialBusPort::OpenError::None)
        return QStringLiteral("port: ") + outcome.portErrorText;
    if (!outcome.bind.bound)
        return QStringLiteral("bind: ") + outcome.bind.error;
    return {};
}
