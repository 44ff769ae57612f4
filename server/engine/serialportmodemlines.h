#pragma once

#include "modemlines.h"

#include <QObject>

class SerialBusPort;

// The lines of a real serial port through QSerialPort's pinout calls. The outputs are remembered
// and applied again whenever the port opens; a closed port, or one without lines, reads all
// inputs as inactive.
class SerialPortModemLines : public QObject, public ModemLines
{
    Q_OBJECT

public:
    explicit SerialPortModemLines(SerialBusPort *port, QObject *parent = nullptr);

    bool cd() override;
    bool cts() override;
    bool dsr() override;
    void setRts(bool on) override;
    void setDtr(bool on) override;

private:
    int inputs();
    void applyOutputs();

    SerialBusPort *m_port;
    bool m_rts = false;
    bool m_dtr = false;
    bool m_unsupported = false;
};
