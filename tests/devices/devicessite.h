#pragma once

#include "buslink.h"
#include "bussimprocess.h"
#include "configsite.h"
#include "messageboxrecorder.h"

#include <QList>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

// A site with its configuration database open as MainDb and, on request, a bus link to the
// simulated bus of a building of light sensors and devices:
//   sensors 1 (300 lux) and 2 (1200 lux);
//   devices 0x10 boxes 1 and 2 (version 2.5), 0x05 box 3 (version 1.10), 0xA5 box 1 (1.3).
// Message boxes are answered and kept; monitor lines are kept as "origin|comment".
class DevicesSite : public ConfigSite
{
public:
    DevicesSite();
    ~DevicesSite();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QSqlDatabase db() const;

    // Starts the simulator and opens the link to it; false with error() when it did not.
    bool startBus();
    BusSimProcess &sim() { return *m_sim; }
    BusLink &link() { return m_link; }
    MessageBoxRecorder &boxes() { return m_boxes; }

    // Runs one statement with bound values; false (and a warning) on failure.
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row (invalid when there is none).
    QVariant value(const QString &sql, const QVariantList &values = {}) const;
    static QVariant valueIn(const QString &path, const QString &sql, const QVariantList &values = {});

    // Waits until the link has sent everything it queued, then sends a marker packet behind all
    // that (a question to area 200, where no device answers) and waits for its echo: every answer
    // to what the link wrote before has come in.
    bool waitForQuietLine(int timeoutMs = 20000);

    QStringList lines;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BusSimProcess> m_sim;
    BusLink m_link;
    MessageBoxRecorder m_boxes;
    QStringList m_heard; // the packet texts of the monitor lines
    bool m_ready = false;
    QString m_error;
};
