#pragma once

#include <QString>

// Tells whether a configured serial port (a number or a device path) could be opened, by opening
// and closing it at once on a port object of its own: the comms window lists the ports 1 to 16
// this way without touching the live link. Tests replace it so that they never open the PC's
// real ports.
class PortProbe
{
public:
    virtual ~PortProbe() = default;
    virtual bool canOpen(const QString &configured);
};
