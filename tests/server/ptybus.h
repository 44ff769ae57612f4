#pragma once

#include "ptypair.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// A bus on a pseudo-terminal pair that the test drives byte by byte: the server opens the slave
// side as its serial port. With echo on, every byte the server writes comes straight back, as
// the bus interface echoes what it puts on the bus; inject() plays bytes that some other device
// sent. For the building's behaviour use the bus simulator instead.
class PtyBus : public QObject
{
    Q_OBJECT

public:
    PtyBus();

    bool isOpen() const { return m_pair.isValid(); }
    QString slavePath() const { return m_pair.slavePath(); }

    void setEcho(bool on) { m_echo = on; }
    void inject(const QByteArray &bytes) { m_pair.writeMaster(bytes); }
    // Every byte the server has written so far.
    QByteArray written() const { return m_pair.masterData(); }

signals:
    void bytesFromServer(const QByteArray &bytes);

private:
    PtyPair m_pair;
    bool m_echo = true;
};
