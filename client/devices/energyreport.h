#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// The energy-usage report: every channel level the monitor log holds for a period (the start
// date from midnight to the end of the end date) becomes a row of table EnergyUsage in
// energyusage.db, with the estimated load of the channel at that level (level x fittings x rated
// wattage / 100, summed over the fitting types on the channel) and the area and channel names.
//
// It runs on a thread of its own with its own connections: the monitor log and the configuration
// database read-only, the energy database written in one transaction that builds a new table and
// swaps it in, so a report that fails or is cancelled leaves the previous report as it was.
class EnergyReport : public QObject
{
    Q_OBJECT
public:
    struct Paths
    {
        QString monitorLog;
        QString configuration;
        QString energy;
    };
    struct Outcome
    {
        bool ok = false;
        bool cancelled = false;
        qint64 rows = 0;
        QString error;
    };

    explicit EnergyReport(QObject *parent = nullptr);
    // Cancels a report in progress and waits for its thread.
    ~EnergyReport() override;

    // The site's files: master/monitorlog.db, master/vantorel.db, energyusage.db.
    static Paths sitePaths();

    // Starts a report; false when one is already running.
    bool start(const Paths &paths, const QDate &from, const QDate &to);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread != nullptr; }

    // The report itself, on the calling thread. progress(done, total) is called now and then.
    static Outcome build(const Paths &paths, const QDate &from, const QDate &to,
                         const std::atomic<bool> &cancel,
                         const std::function<void(qint64, qint64)> &progress = {});

signals:
    void progress(qint64 done, qint64 total);
    void finished(const EnergyReport::Outcome &outcome);

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel = false;
};
