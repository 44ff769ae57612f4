#pragma once

#include "modemlines.h"

#include <QList>

// Handshake lines the test sets and reads: the inputs as the bus interface would drive them,
// every change of the outputs recorded in order.
class FakeModemLines : public ModemLines
{
public:
    bool cdLine = false;
    bool ctsLine = false;
    bool dsrLine = false;
    bool rtsLine = false;
    bool dtrLine = false;
    QList<bool> rtsChanges;

    bool cd() override { return cdLine; }
    bool cts() override { return ctsLine; }
    bool dsr() override { return dsrLine; }
    void setRts(bool on) override
    {
        rtsLine = on;
        rtsChanges.append(on);
    }
    void setDtr(bool on) override { dtrLine = on; }
};
