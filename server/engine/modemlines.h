#pragma once

// The handshake lines of the bus port: the bus interface reports a missing cable on CD and a
// missing bus voltage on CTS, and its watchdog is worked through RTS and DTR. Behind an interface
// because a pseudo-terminal has none of them: tests use a fake, a real port SerialPortModemLines.
class ModemLines
{
public:
    virtual ~ModemLines() = default;

    virtual bool cd() = 0;
    virtual bool cts() = 0;
    virtual bool dsr() = 0;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
};
