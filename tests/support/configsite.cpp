#include "configsite.h"

#include "arearightsfile.h"
#include "configdatabase.h"
#include "sitefolder.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
const QString PortNamesKey = QStringLiteral("Client/SerialPortNames");
} // namespace

ConfigSite::ConfigSite()
{
    SiteFolder::masterDir();
    m_ready = ConfigDatabase::createBlank(ConfigDatabase::path(), &m_error);
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"))
        .setValue(PortNamesKey, m_bus.slavePath());
    QObject::connect(&m_bus, &PtyPair::masterReceived, &m_bus,
                     [this](const QByteArray &bytes) { m_bus.writeMaster(bytes); });
}

ConfigSite::~ConfigSite()
{
    QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).remove(PortNamesKey);
}

bool ConfigSite::writeAreaRights(const QList<int> &blockedAreas)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rights"));
        db.setDatabaseName(AreaRightsFile::path());
        QSqlQuery q(db);
        ok = db.open() && q.exec(QStringLiteral("CREATE TABLE DoNotSendArea (Area INTEGER)"));
        for (int area : blockedAreas) {
            q.prepare(QStringLiteral("INSERT INTO DoNotSendArea (Area) VALUES (?)"));
            q.addBindValue(area);
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rights"));
    return ok;
}
