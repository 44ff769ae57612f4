#pragma once

#include "tempsite.h"

#include <QString>

// A temporary site folder with a fresh, blank configuration database in master/ (not opened).
class ConfigSite : public TempSite
{
public:
    ConfigSite();
    // Whether the blank database was written, and why not.
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

private:
    bool m_ready = false;
    QString m_error;
};
