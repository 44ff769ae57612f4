/*
 * Reads the CD, CTS and DSR lines and drives RTS and DTR through the bus port's QSerialPort. Each
 * input query reads the pins afresh. The outputs are remembered and pushed again on every open. An
 * UnsupportedOperationError sets a flag that silences both directions until the next open.
 */
#include "serialportmodemlines.h"

#include "serialbusport.h"

SerialPortModemLines::SerialPortModemLines(SerialBusPort *port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
    // Each open clears the flag and reapplies the remembered RTS and DTR.
    connect(port, &SerialBusPort::opened, this, [this] {
        m_unsupported = false;
        applyOutputs();
    });
}

int SerialPortModemLines::inputs()
{
    QSerialPort *p = m_port->serialPort();
    if (!p->isOpen() || m_unsupported)
        return 0;
    // The error can only be checked after the call that raised it.
    const QSerialPort::PinoutSignals s = p->pinoutSignals();
    // A pseudo-terminal has no lines: stop asking until the port is opened again.
    if (p->error() == QSerialPort::UnsupportedOperationError) {
        m_unsupported = true;
        p->clearError();
    }
    return int(s);
}

bool SerialPortModemLines::cd()
{
    // A closed or unsupported port returns 0 here, so each of the three inputs reads false.
    return inputs() & QSerialPort::DataCarrierDetectSignal;
}

bool SerialPortModemLines::cts()
{
    return inputs() & QSerialPort::ClearToSendSignal;
}

bool SerialPortModemLines::dsr()
{
    return inputs() & QSerialPort::DataSetReadySignal;
}

void SerialPortModemLines::setRts(bool on)
{
    // The value is remembered even while the port is closed and takes effect at the next open.
    m_rts = on;
    applyOutputs();
}

void SerialPortModemLines::setDtr(bool on)
{
    m_dtr = on;
    applyOutputs();
}

void SerialPortModemLines::applyOutputs()
{
    QSerialPort *p = m_port->serialPort();
    if (!p->isOpen() || m_unsupported)
        return;
    p->setRequestToSend(m_rts);
    p->setDataTerminalReady(m_dtr);
    // This is the same check as in inputs(). A port without lines stops receiving output calls.
    if (p->error() == QSerialPort::UnsupportedOperationError) {
        m_unsupported = true;
        p->clearError();
    }
}
