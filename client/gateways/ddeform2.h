#pragma once

#include "ddebusservice.h"
#include "ddeitems.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

// The client's desktop-bus service, loaded but never shown: while it is loaded its items serve
// any program on the PC (see DdeItems) and the bus's preset reports update its status items.
// Loaded and unloaded by the "DDE Ability" switch and menu item.
class DDEForm2 : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(int area, int preset)> goAreaPreset;
        std::function<void(int area)> askCurrentPreset;
        std::function<void(const QString &macro)> runMacro;
    };

    explicit DDEForm2(Actions actions, QObject *parent = nullptr);
    ~DDEForm2() override;

    // The bus the service is offered on (the session bus unless a test gives its own) and the
    // service name (from the executable's name unless given).
    void setConnection(const QDBusConnection &connection) { m_connection = connection; }
    void setServiceName(const QString &name) { m_serviceName = name; }
    QString serviceName() const;

    // Loading a loaded service, or unloading one that is not, changes nothing.
    void load();
    void unload();
    bool DdeServerLoaded() const { return m_loaded; }

    // The bus heard an area in a preset: only while loaded does it reach the status items.
    void presetHeard(int area, int preset);

    const DdeItems &items() const { return *m_items; }

signals:
    // A line for the monitor (origin, text).
    void monitorEvent(const QString &origin, const QString &text);

private:
    std::unique_ptr<DdeItems> m_items;
    std::unique_ptr<DdeBusService> m_service;
    QDBusConnection m_connection;
    QString m_serviceName;
    bool m_loaded = false;
};
