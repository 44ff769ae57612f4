#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The simulator's record of what it saw: one line per packet received, sent or injected, and per
// event (port opened or closed, fault switched), each with a timestamp.
class BusLog
{
public:
    // Writes to device, which must be open for writing and outlive the log.
    explicit BusLog(QIODevice *device);

    // "2026-12-13 14:05:09.123 in     1C 01 32 00 00 00 FF B2"
    void packet(const QString &direction, const QByteArray &bytes);
    void note(const QString &text);

private:
    QIODevice *m_device;
};
