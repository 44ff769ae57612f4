#pragma once

#include "configdatabase.h"
#include "configsite.h"

#include <QSettings>

// A temporary site whose blank configuration database is open as MainDb; the per-user store is
// emptied when the site goes.
class OpenConfigSite : public ConfigSite
{
public:
    OpenConfigSite()
    {
        if (isReady())
            m_open = ConfigDatabase::openAndUpgrade(&m_openError);
    }
    ~OpenConfigSite()
    {
        ConfigDatabase::close();
        QSettings(QStringLiteral("Vantorel"), QStringLiteral("Vantorel")).clear();
    }
    bool isOpen() const { return m_open; }
    QString openError() const { return isReady() ? m_openError : error(); }

    static QVariant userValue(const QString &key)
    {
        QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
        store.beginGroup(QStringLiteral("Client"));
        return store.value(key);
    }

private:
    bool m_open = false;
    QString m_openError;
};
