#pragma once

#include "ptypair.h"
#include "tempsite.h"

#include <QString>

// A temporary site folder with a fresh, blank configuration database in master/ (not opened).
// Its serial port 1 is a pseudo-terminal of the fixture's own (the per-user "SerialPortNames"),
// so that a client started on the site never opens a real serial port. bus() is the far end: it
// echoes whatever the client writes, as a bus without devices would.
class ConfigSite : public TempSite
{
public:
    ConfigSite();
    ~ConfigSite();
    // Whether the blank database was written, and why not.
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    PtyPair &bus() { return m_bus; }

private:
    PtyPair m_bus;
    bool m_ready = false;
    QString m_error;
};
