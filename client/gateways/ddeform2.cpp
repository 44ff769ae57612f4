/*
 * Turns loading and unloading into registering a DdeItems engine on the bus through a
 * DdeBusService that this class owns. The constructor moves the three caller actions into the
 * items and adds two callbacks. Item changes become Advise signals only while loaded, and refusals
 * become monitor warnings. load resets the items and registers the service, and unload releases
 * it.
 */
#include "ddeform2.h"

#include <QCoreApplication>
#include <QFileInfo>

DDEForm2::DDEForm2(Actions actions, QObject *parent)
    : QObject(parent), m_connection(QDBusConnection::sessionBus())
{
    DdeItems::Actions itemActions;
    itemActions.goAreaPreset = std::move(actions.goAreaPreset);
    itemActions.askCurrentPreset = std::move(actions.askCurrentPreset);
    itemActions.runMacro = std::move(actions.runMacro);
    itemActions.changed = [this](const QString &item, const QString &text) {
        if (m_loaded && m_service)
            emit m_service->Advise(item, text);
    };
    itemActions.refused = [this](const QString &why) {
        emit monitorEvent(QStringLiteral("Warning **"),
                          QStringLiteral("Desktop-bus request refused: ") + why);
    };
    m_items = std::make_unique<DdeItems>(std::move(itemActions));
    // The items are made first because the service holds a reference to them. Being declared
    // later, m_service is also destroyed first.
    m_service = std::make_unique<DdeBusService>(*m_items);
}

DDEForm2::~DDEForm2()
{
    unload();
}

QString DDEForm2::serviceName() const
{
    if (!m_serviceName.isEmpty())
        return m_serviceName;
    // Example: "vantorel-client.bin" gives completeBaseName "vantorel-client", hence
    // "org.vantorel.vantorel_client".
    return DdeBusService::serviceNameFor(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

void DDEForm2::load()
{
    if (m_loaded)
        return;
    // Every load starts from the items' first texts: nothing survives an unload.
    m_items->reset();
    QString why;
    if (m_service->registerOn(m_connection, serviceName(), &why)) {
        emit monitorEvent(QStringLiteral("System"), QStringLiteral("Desktop-bus service %1 %2 started")
                                                        .arg(serviceName(), DdeBusService::ObjectPath));
    } else {
        // The items still follow the bus, so a later registration would find them current; the
        // client goes on without the service.
        emit monitorEvent(QStringLiteral("Warning **"),
                          QStringLiteral("The desktop-bus service could not start: ") + why);
    }
    // The service counts as loaded even when registration failed, so presetHeard still updates the
    // items and unload still runs.
    m_loaded = true;
}

void DDEForm2::unload()
{
    if (!m_loaded)
        return;
    // The flag is cleared before unregistering so the changed callback emits no more Advise
    // signals.
    m_loaded = false;
    m_service->unregister();
}

void DDEForm2::presetHeard(int area, int preset)
{
    if (m_loaded)
        m_items->presetHeard(area, preset);
}
