/*
 * Builds the client's gateways from a Services bundle and connects them. The constructor creates
 * the desktop-bus service and the reminders object at once. It lets the DDE2 menu item and the
 * configuration's ddeServerWanted signal load or unload that service. The spreadsheet window is
 * made only on the first showSpreadsheetLink. The room-booking window is made in start only when
 * its settings file exists, loads and is enabled. Every gateway reports through monitorEvent,
 * which stamps each line with the time and hands it to the monitor sink.
 */
#include "gatewayswiring.h"

#include "settingsvalue.h"

#include "calcbridgeprocess.h"
#include "clientsettings.h"
#include "clock.h"
#include "configform.h"
#include "datetext.h"
#include "ddeform.h"
#include "ddeform2.h"
#include "mainmenus.h"
#include "outlookclass.h"
#include "queltinterfaceform.h"
#include "roombookingsettings.h"
#include "sitefolder.h"

#include <QAction>
#include <QFileInfo>
#include <QSettings>

GatewaysWiring::GatewaysWiring(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // DDEForm2 is parented to this object and gets only the three bus actions it needs.
    m_ddeServer =
        new DDEForm2({m_services.goAreaPreset, m_services.askCurrentPreset, m_services.runMacro}, this);
    connect(m_ddeServer, &DDEForm2::monitorEvent, this,
            [this](const QString &origin, const QString &text) { monitorEvent(origin, text); });

    if (MainMenus *menus = m_services.menus) {
        // The item's own toggle loads and unloads the service; it needs no window.
        menus->connectItem(QStringLiteral("DDE2"), [] {});
        // The menu and the configuration both drive the same slot, so either can load or unload
        // the service.
        connect(menus, &MainMenus::ddeServerWanted, this, &GatewaysWiring::setDdeServerLoaded);
        menus->connectItem(QStringLiteral("DDE"), [this] { showSpreadsheetLink(); });
    }
    if (m_services.config)
        connect(m_services.config, &ConfigForm::ddeServerWanted, this, &GatewaysWiring::setDdeServerLoaded);
    if (m_services.config && m_services.settings && m_services.menus) {
        // The DDE switch shows both DDE items; without it they stay out of sight.
        connect(m_services.config, &ConfigForm::permissionsApplied, this, [this] {
            const bool on = m_services.settings->isOn(ClientSettings::Switch::DdeAbility);
            m_services.menus->action(QStringLiteral("DDE2"))->setVisible(on);
            m_services.menus->action(QStringLiteral("DDE"))->setVisible(on);
        });
    }

    m_reminders = new OutlookClass(SiteFolder::path(QStringLiteral("master/remindersfired.txt")), this);
    m_reminders->setRunMacro(m_services.runMacro);
    connect(m_reminders, &OutlookClass::monitorLine, this,
            [this](const QString &origin, const QString &macro, const QString &comment) {
                // OutlookClass sends (origin, macro, comment), and monitorEvent takes (origin,
                // text, macro), hence the reordering.
                monitorEvent(origin, comment, macro);
            });
}

GatewaysWiring::~GatewaysWiring()
{
    // The windows report through this object and read the services it was given: they go with it.
    delete m_spreadsheet;
    delete m_roomBooking;
}

DDEform *GatewaysWiring::spreadsheetLink() const
{
    return m_spreadsheet;
}

QUELTInterfaceForm *GatewaysWiring::roomBooking() const
{
    return m_roomBooking;
}

void GatewaysWiring::monitorEvent(const QString &origin, const QString &text, const QString &macro)
{
    // Without a monitor sink, every line is dropped.
    if (!m_services.monitor)
        return;
    MonitorLine line;
    line.origin = origin;
    line.macro = macro;
    line.timeDateStamp = DateText::dateTime(Clock::now());
    line.comments = text;
    m_services.monitor(line);
}

void GatewaysWiring::setDdeServerLoaded(bool loaded)
{
    if (loaded)
        m_ddeServer->load();
    else
        m_ddeServer->unload();
    if (m_services.menus) {
        if (QAction *item = m_services.menus->action(QStringLiteral("DDE2")))
            item->setChecked(loaded);
    }
}

void GatewaysWiring::presetHeard(int area, int preset)
{
    m_ddeServer->presetHeard(area, preset);
}

void GatewaysWiring::showSpreadsheetLink()
{
    // QPointer turns null once the window deletes itself on close, so reopening after a close
    // builds a fresh window and bridge.
    if (!m_spreadsheet) {
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.beginGroup(QStringLiteral("Spreadsheet"));
        // Defaults when unset: a local socket connect string, no document, and a 20 second
        // timeout.
        auto bridge = std::make_unique<CalcBridgeProcess>(
            SettingsValue::text(store, QStringLiteral("Connect"),
                                QStringLiteral("socket,host=127.0.0.1,port=2002;urp;")),
            SettingsValue::text(store, QStringLiteral("Document")),
            store.value(QStringLiteral("TimeoutSeconds"), 20).toInt());
        SpreadsheetLink::Actions actions;
        actions.areaPreset = m_services.areaPreset;
        actions.goAreaPreset = m_services.goAreaPreset;
        actions.runMacro = m_services.runMacro;
        actions.monitor = [this](const QString &origin, const QString &text) { monitorEvent(origin, text); };
        m_spreadsheet = new DDEform(std::move(bridge), actions, m_services.window);
        m_spreadsheet->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_spreadsheet->show();
    m_spreadsheet->raise();
    m_spreadsheet->activateWindow();
}

void GatewaysWiring::start()
{
    // Calendar reminders: the calendars the settings name (files or folders of .ics files).
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    QStringList calendars = SettingsValue::list(store, QStringLiteral("Reminders/Calendars"));
    // Blank entries are dropped, so an empty setting hands over no calendars and reports nothing.
    calendars.removeAll(QString());
    m_reminders->Register_Event_Handler(calendars);
    if (!calendars.isEmpty())
        monitorEvent(QStringLiteral("System"),
                     QStringLiteral("Calendar reminders from %1").arg(calendars.join(QStringLiteral(", "))));

    // The room-booking link runs where the installation has set it up.
    const QString bookingFile = RoomBookingSettings::defaultPath();
    // A missing settings file leaves room booking off without a report. A file that fails to load
    // is reported.
    if (!QFileInfo::exists(bookingFile))
        return;
    RoomBookingSettings booking;
    QString why;
    if (!RoomBookingSettings::load(bookingFile, &booking, &why)) {
        monitorEvent(QStringLiteral("Warning **"), QStringLiteral("Room booking is off: ") + why);
        return;
    }
    if (!booking.enabled)
        return;
    QUELTInterfaceForm::Actions actions;
    actions.goAreaPreset = m_services.goAreaPreset;
    actions.sendChannelAtLevel = m_services.sendChannelAtLevel;
    actions.channelLevel = m_services.channelLevel;
    actions.beep = m_services.beep;
    actions.monitor = [this](const QString &origin, const QString &text) { monitorEvent(origin, text); };
    m_roomBooking = new QUELTInterfaceForm(booking, m_services.mainDb, actions, m_services.window);
    m_roomBooking->show();
}

void GatewaysWiring::shutdown()
{
    m_ddeServer->unload();
    // close runs the spreadsheet window's closeEvent, which stops its bridge.
    if (m_spreadsheet)
        m_spreadsheet->close();
    if (m_roomBooking) {
        // The form is told it is closed by the program before it is deleted.
        m_roomBooking->closeByProgram();
        delete m_roomBooking;
    }
}
