/*
 * Wires the client's device features together and opens their windows on demand. The constructor
 * gives the sensor polling and the roll-call run one bus sender. It sends polling results to the
 * sensor list, version replies to the roll call and light-sensor sign-ons to the sensor list, and
 * it connects menu items and the configuration dialog's lamp buttons. Each window is created on
 * first use and held in a QPointer, which clears when the window is deleted. GetSensorstoLog and
 * startRollCall set the current configuration database before each run.
 */
#include "devices.h"

#include "buslink.h"
#include "configdatabase.h"
#include "macromonitorline.h"
#include "macroruntime.h"
#include "mainmenus.h"
#include "rollcallform.h"
#include "rollcallprogressform.h"
#include "sensorform.h"
#include "velonpacket.h"

#include <QPushButton>

Devices::Devices(const Services &services, QObject *parent)
    : QObject(parent), m_services(services), m_polling(services.bus->sensors())
{
    BusLink *bus = m_services.bus;
    // The polling and the roll call both send through this lambda, which captures the bus pointer,
    // so the bus must outlive them.
    const auto send = [bus](const QString &packetText) { bus->SendCustomCode(packetText); };
    m_polling.setSender(send);
    connect(&m_polling, &SensorPolling::reloadFailed, this, &Devices::error);
    connect(&m_polling, &SensorPolling::sensorJudged, this,
            [this](int row, int, bool answered, double lux, const QDateTime &at) {
                ensureSensorForm()->showJudged(row, answered, lux, at);
            });
    connect(&m_polling, &SensorPolling::sensorAsked, this, [this](int previousRow, int row) {
        // Unlike a judged reading, an asked row creates no list: it reaches only a list that
        // already exists.
        if (m_sensorForm)
            m_sensorForm->showAsked(previousRow, row);
    });

    m_rollCall.setSender(send);
    m_rollCall.setMonitor(m_services.monitor);
    // Without a macro runtime, the roll call gets no macro runner and no mailer, and no macro can
    // start a roll call.
    if (MacroRuntime *macros = m_services.macros) {
        m_rollCall.setRunMacro([macros](const QString &name) { macros->RunMacro(name); });
        m_rollCall.setMailer([macros](const QString &label, const MailMessage &message) {
            macros->emailer().send(label, message);
        });
        connect(macros, &MacroRuntime::rollCallRequested, this, &Devices::startRollCall);
    }

    // A version reply goes to the roll call; a light sensor's sign-on has the same form.
    connect(&bus->decoder(), &ReceiveDecoder::versionReplyHeard, this,
            [this](int device, int box, int major, int minor) {
                m_rollCall.Response(device, box, major, minor);
                // The roll call sees every reply; a sign-on reaches the sensor list only while
                // that list exists.
                if (device == VelonPacket::LightSensorDevice && m_sensorForm)
                    m_sensorForm->signOnHeard(box);
            });

    if (MainMenus *menus = m_services.menus) {
        menus->connectItem(QStringLiteral("Sensor"), [this] { showSensors(); });
        menus->connectItem(QStringLiteral("RollCall"), [this] { showRollCall(); });
        menus->connectItem(QStringLiteral("EneryUsage"), [this] { showEnergyUsage(); });
    }
    // The lamp buttons of the configuration dialog wait for these windows.
    if (QWidget *window = m_services.window) {
        const auto connectButton = [this, window](const QString &name, void (Devices::*show)()) {
            // A button that is not found is skipped and left as it was; a button that is found is
            // connected and enabled.
            if (auto *button = window->findChild<QPushButton *>(name)) {
                connect(button, &QPushButton::clicked, this, show);
                button->setEnabled(true);
            }
        };
        connectButton(QStringLiteral("LampTypesButton"), &Devices::showLampTypes);
        connectButton(QStringLiteral("LampsonChannelsButton"), &Devices::showLampsOnChannels);
    }
}

Devices::~Devices()
{
    // The windows work on the polling and the run: they go first.
    delete m_sensorForm;
    delete m_rollCallForm;
    delete m_progressForm;
    delete m_energyForm;
    delete m_lampTypes;
    delete m_lampsOnChannels;
}

void Devices::error(const QString &comment)
{
    if (m_services.monitor)
        m_services.monitor(macroMonitorLine(MonitorOrigin::Error, {}, comment));
}

void Devices::GetSensorstoLog()
{
    // The database is fetched again on each call, so the reload uses the current configuration
    // connection.
    m_polling.setDatabase(ConfigDatabase::db());
    m_rollCall.setDatabase(ConfigDatabase::db());
    m_polling.GetSensorstoLog();
}

void Devices::stop()
{
    m_polling.stop();
    // Only the roll call's timer is stopped here.
    m_rollCall.RollcallTimer().stop();
}

SensorForm *Devices::ensureSensorForm()
{
    if (!m_sensorForm) {
        m_sensorForm =
            new SensorForm(m_polling, m_services.bus->sensors(), ConfigDatabase::db(), m_services.window);
        // Closing the list deletes it and clears m_sensorForm, so the next reading or menu click
        // creates a new one.
        m_sensorForm->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_sensorForm, &SensorForm::failed, this, &Devices::error);
    }
    return m_sensorForm;
}

void Devices::showSensors()
{
    SensorForm *form = ensureSensorForm();
    form->show();
    form->raise();
    form->activateWindow();
}

void Devices::showRollCall()
{
    if (!m_rollCallForm) {
        m_rollCallForm = new RollCallForm(ConfigDatabase::db(), m_services.window);
        connect(m_rollCallForm, &RollCallForm::failed, this, &Devices::error);
    }
    m_rollCallForm->show();
    m_rollCallForm->raise();
    m_rollCallForm->activateWindow();
}

void Devices::startRollCall(const QString &name)
{
    // The progress window is made once and reused. Unlike the other windows it is raised but not
    // activated.
    if (!m_progressForm)
        m_progressForm = new RollCallProgressForm(m_rollCall, m_services.window);
    // The database is set before RollCall so that the run reads the current configuration.
    m_rollCall.setDatabase(ConfigDatabase::db());
    m_rollCall.RollCall(name);
    m_progressForm->show();
    m_progressForm->raise();
}

namespace {
// Calls make only while the guarded pointer is empty, then shows, raises and activates the window.
// The energy window and the two lamp windows all open this way.
template <typename Form, typename Make> Form *showForm(QPointer<Form> &form, Make make)
{
    if (!form)
        form = make();
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
} // namespace

void Devices::showEnergyUsage()
{
    showForm(m_energyForm, [this] {
        auto *form = new EnergyUsageForm(m_services.window);
        connect(form, &EnergyUsageForm::failed, this, &Devices::error);
        return form;
    });
}

void Devices::showLampTypes()
{
    showForm(m_lampTypes, [this] {
        auto *form = new LampTypeForm(ConfigDatabase::db(), m_services.window);
        connect(form, &LampTypeForm::failed, this, &Devices::error);
        return form;
    });
}

void Devices::showLampsOnChannels()
{
    showForm(m_lampsOnChannels, [this] {
        auto *form = new LampsOnChannelsForm(ConfigDatabase::db(), m_services.window);
        connect(form, &LampsOnChannelsForm::failed, this, &Devices::error);
        return form;
    });
}
