/*
 * Sets up the site's master folder, writes a blank configuration database at ConfigDatabase's
 * path, and points the per-user port-1 name at the pty, removing that name again on destruction.
 */
#include "configsite.h"

#include "configdatabase.h"
#include "sitefolder.h"

#include <QSettings>

namespace {
const QString PortNamesKey = QStringLiteral("Client/SerialPortNames");
} // namespace

ConfigSite::ConfigSite()
{
    SiteFolder::masterDir();
    m_ready = ConfigDatabase::createBlank(ConfigDatabase::path(), &m_error);
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).setValue(PortNamesKey, m_bus.slavePath());
    // Every byte from the client is written straight back.
    QObject::connect(&m_bus, &PtyPair::masterReceived, &m_bus, [this](const QByteArray &bytes) { m_bus.writeMaster(bytes); });
}

ConfigSite::~ConfigSite()
{
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).remove(PortNamesKey);
}
