/*
 * Publishes the client's items on a session bus as an object with scriptable Poke and Request
 * methods and an Advise signal. registerOn first drops any earlier registration, then claims the
 * object path and then the service name, and it keeps both only if both succeed. unregister and
 * the destructor release both again. Poke and Request check with DdeItems that the item exists and
 * answer a peer's mistakes with bus error replies through QDBusContext.
 */
#include "ddebusservice.h"

#include "ddeitems.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QRegularExpression>

DdeBusService::DdeBusService(DdeItems &items, QObject *parent) : QObject(parent), m_items(items) {}

DdeBusService::~DdeBusService()
{
    unregister();
}

QString DdeBusService::serviceNameFor(const QString &executable)
{
    QString name = executable;
    // Every character outside A-Z, a-z, 0-9 and underscore becomes one underscore, for example
    // "my-app 2" becomes "my_app_2".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    // A bus name element may not start with a digit, so "2go" becomes "_2go" and an empty name
    // becomes "_".
    if (name.isEmpty() || name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
    return QStringLiteral("org.vantorel.") + name;
}

bool DdeBusService::registerOn(const QDBusConnection &connection, const QString &serviceName, QString *why)
{
    // A second registration first releases the first, so one object never holds two names.
    unregister();
    if (!connection.isConnected()) {
        *why = connection.lastError().message();
        if (why->isEmpty())
            *why = QStringLiteral("no desktop session bus");
        return false;
    }
    m_connection = connection;
    // Only members marked Q_SCRIPTABLE are exported: Poke, Request and Advise.
    if (!m_connection.registerObject(ObjectPath, this,
                                     QDBusConnection::ExportScriptableSlots |
                                         QDBusConnection::ExportScriptableSignals)) {
        *why = QStringLiteral("the object %1 is taken on the session bus").arg(ObjectPath);
        return false;
    }
    if (!m_connection.registerService(serviceName)) {
        // The object path is released when the name fails, so a failed call leaves nothing
        // registered and m_registered stays false.
        m_connection.unregisterObject(ObjectPath);
        *why = QStringLiteral("the name %1 is taken on the session bus (%2)")
                   .arg(serviceName, m_connection.lastError().message());
        return false;
    }
    m_serviceName = serviceName;
    m_registered = true;
    return true;
}

void DdeBusService::unregister()
{
    // Does nothing unless registerOn succeeded, so the destructor and repeated calls touch no bus
    // state.
    if (!m_registered)
        return;
    m_connection.unregisterService(m_serviceName);
    m_connection.unregisterObject(ObjectPath);
    m_registered = false;
}

void DdeBusService::Poke(const QString &item, const QString &text)
{
    if (!m_items.hasItem(item)) {
        // Only the first 64 characters of the item name are echoed back in the error.
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no item %1").arg(item.left(64)));
        return;
    }
    // The item is known to exist here, so a false result means the text is longer than
    // MaxPokeLength.
    if (!m_items.poke(item, text))
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("a text of at most %1 characters").arg(DdeItems::MaxPokeLength));
}

QString DdeBusService::Request(const QString &item)
{
    if (!m_items.hasItem(item)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no item %1").arg(item.left(64)));
        return QString();
    }
    return m_items.text(item);
}
