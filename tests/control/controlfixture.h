#pragma once

#include "buslink.h"
#include "bussimprocess.h"
#include "clientsettings.h"
#include "configsite.h"
#include "controlservices.h"
#include "directcontrol.h"
#include "messageboxrecorder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

// The control windows' world for a test: a site whose blank configuration database is open as
// MainDb, the simulated bus (built-in building: areas 1-8 of four channels, presets 1 full,
// 2 level 128, 3 level 191, 4 off), a bus link on it wired as the client wires it, and the
// services the windows get. Every packet the windows send is kept (sent()); the bus log tells
// what reached the bus.
class ControlFixture
{
public:
    explicit ControlFixture(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~ControlFixture();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

    ControlServices services;
    ClientSettings settings;
    MessageBoxRecorder boxes;
    QList<MonitorLine> lines;
    QList<int> waits;

    BusLink &link() { return *m_link; }
    BusSimProcess &bus() { return *m_bus; }
    // The packet texts the windows handed to the send path, in order.
    QStringList sent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }
    // Sent packets whose opcode (byte 4) is this one.
    QStringList sentWithOpcode(quint8 opcode) const;
    // How often the bus heard these bytes from the client.
    int heard(const QByteArray &packet) const;
    // Lines of the monitor with this comment.
    int monitorLines(const QString &comment) const;
    // Waits until the link has sent everything it queued, then until it has heard a marker packet
    // put on the bus behind all that (a question to area 200, where no device answers): the bus
    // has settled up to now.
    bool waitForQuietLine(int timeoutMs = 20000);

    // Runs SQL on MainDb; false (with a warning) when it fails.
    static bool exec(const QString &sql, const QVariantList &values = {});

private:
    std::unique_ptr<ConfigSite> m_site;
    std::unique_ptr<BusSimProcess> m_bus;
    std::unique_ptr<BusLink> m_link;
    std::unique_ptr<DirectControl> m_direct;
    QStringList m_sent;
    bool m_ready = false;
    QString m_error;
};
