#pragma once

#include "energyusageform.h"
#include "lampsonchannelsform.h"
#include "lamptypeform.h"
#include "monitorline.h"
#include "rollcallform.h"
#include "rollcallprogressform.h"
#include "rollcallrun.h"
#include "sensorform.h"
#include "sensorpolling.h"

#include <QObject>
#include <QPointer>

class BusLink;
class MacroRuntime;
class MainMenus;
class QWidget;

// The client's devices: the light-sensor polling and its windows, the roll-call editor and the
// roll-call run, the lamp windows and the energy-usage report. The main window creates it with the services
// it needs; it connects its menu items, the bus decoder's sensor readings, sign-ons and version replies, and
// the macro runtime's roll-call event.
class Devices : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        QWidget *window = nullptr;
        MainMenus *menus = nullptr;
        BusLink *bus = nullptr;
        MacroRuntime *macros = nullptr;
        MonitorSink monitor;
    };

    explicit Devices(const Services &services, QObject *parent = nullptr);
    ~Devices() override;

    // The start-up step "Loading...Sensor Log" and every change of the sensors.
    void GetSensorstoLog();
    // The shutdown: the sensor polling and a roll call in progress stop.
    void stop();

    void showSensors();
    void showRollCall();
    void showEnergyUsage();
    // The configuration dialog's "Add/Edit LampTypes" and "Add Lamps to Area/Channels".
    void showLampTypes();
    void showLampsOnChannels();
    // A macro's roll-call line: the roll call starts (joining a run in progress) and the progress
    // window shows.
    void startRollCall(const QString &name);

    SensorPolling &polling() { return m_polling; }
    RollCallRun &rollCallRun() { return m_rollCall; }
    SensorForm *sensorForm() const { return m_sensorForm; }
    RollCallForm *rollCallForm() const { return m_rollCallForm; }
    RollCallProgressForm *progressForm() const { return m_progressForm; }
    EnergyUsageForm *energyUsageForm() const { return m_energyForm; }
    LampTypeForm *lampTypeForm() const { return m_lampTypes; }
    LampsOnChannelsForm *lampsOnChannelsForm() const { return m_lampsOnChannels; }

private:
    // The sensor list, created hidden when the polling first writes into it.
    SensorForm *ensureSensorForm();
    void error(const QString &comment);

    Services m_services;
    SensorPolling m_polling;
    RollCallRun m_rollCall;
    QPointer<SensorForm> m_sensorForm;
    QPointer<RollCallForm> m_rollCallForm;
    QPointer<RollCallProgressForm> m_progressForm;
    QPointer<EnergyUsageForm> m_energyForm;
    QPointer<LampTypeForm> m_lampTypes;
    QPointer<LampsOnChannelsForm> m_lampsOnChannels;
};
