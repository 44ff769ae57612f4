#pragma once

#include "monitorline.h"

#include <QObject>
#include <QPointer>
#include <functional>

class ClientSettings;
class ConfigForm;
class DDEForm2;
class DDEform;
class MainMenus;
class OutlookClass;
class QUELTInterfaceForm;
class QWidget;

// The client's gateways to other programs: the desktop-bus service, the spreadsheet link, the
// calendar reminders and the room-booking link. Vantorel hands in the services they need;
// this class makes the windows, connects the menu items and switches, and starts what
// start-up starts.
class GatewaysWiring : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        QWidget *window = nullptr;
        MainMenus *menus = nullptr;
        ConfigForm *config = nullptr;
        const ClientSettings *settings = nullptr;
        QString mainDb; // connection name of the configuration database
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(int area)> askCurrentPreset;
        std::function<void(const QString &name)> runMacro;
        std::function<int(int area)> areaPreset;
        std::function<int(int area, int channel)> channelLevel;
        std::function<void(int area, int channelByte, int level, int fade)> sendChannelAtLevel;
        std::function<void()> beep;
        MonitorSink monitor;
    };

    explicit GatewaysWiring(Services services, QObject *parent = nullptr);
    ~GatewaysWiring() override;

    // Start-up: the calendar reminders are hooked and the room-booking link is loaded when its
    // settings say so.
    void start();
    // Shutdown: the desktop-bus service goes off the bus, the windows close.
    void shutdown();

    // The bus heard an area in a preset.
    void presetHeard(int area, int preset);

    DDEForm2 *ddeServer() const { return m_ddeServer; }
    DDEform *spreadsheetLink() const;
    OutlookClass *reminders() const { return m_reminders; }
    QUELTInterfaceForm *roomBooking() const;

    void showSpreadsheetLink();

private:
    void monitorEvent(const QString &origin, const QString &text, const QString &macro = {});
    void setDdeServerLoaded(bool loaded);

    Services m_services;
    DDEForm2 *m_ddeServer = nullptr;
    QPointer<DDEform> m_spreadsheet;
    OutlookClass *m_reminders = nullptr;
    QPointer<QUELTInterfaceForm> m_roomBooking;
};
