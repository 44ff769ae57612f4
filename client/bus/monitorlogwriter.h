#pragma once

#include "monitorline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <deque>
#include <functional>

// Stores monitor lines in the table EventLog of the monitor-log database. Lines are queued and
// written in batches, one transaction per turn of the event loop or per BatchMs, whichever comes
// first, so that a busy bus costs one commit per batch instead of one per line. The database
// stays open while logging is on and every value is a bound parameter.
//
// The caller never waits on the database: a write that finds the file held by another program
// fails at once (no busy wait) and the lines stay queued, up to MaxQueued, and are tried again
// every RetryMs; that is told once through busy(). Any other failure is told once through
// failed() until a line is stored again, and that batch is given up, as a line that cannot be
// stored would be tried for ever.
class MonitorLogWriter : public QObject
{
    Q_OBJECT
public:
    // Where the area, preset and channel names of a stored line come from (the name tables);
    // an unset lookup gives empty names.
    struct NameLookup
    {
        std::function<QString(int area)> area;
        std::function<QString(int area, int preset)> preset;
        std::function<QString(int area, int channel)> channel;
    };

    // The longest a queued line waits for its transaction while the event loop is kept busy.
    static constexpr int BatchMs = 50;
    // How often a database that another program holds is tried again.
    static constexpr int RetryMs = 500;
    // Lines held while the database is busy: several minutes of a saturated bus.
    static constexpr int MaxQueued = 50000;
    // When logging is switched off (and at exit) the last lines may wait this long for a busy file.
    static constexpr int FinalWaitMs = 500;
    // How often the write-ahead log is copied into the database, by a thread of its own: the
    // copy waits for the disk, which the user-interface thread must never do.
    static constexpr int CheckpointMs = 30000;

    explicit MonitorLogWriter(QObject *parent = nullptr);
    ~MonitorLogWriter() override;

    // Logging on: opens the database now; off: stores what is queued, then closes it.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    bool isOpen() const { return m_open; }

    void setNameLookup(NameLookup names) { m_names = std::move(names); }

    // Queues one normalised line when logging is on. Returns whether it was queued (false when
    // logging is off or the queue is full).
    bool write(const MonitorLine &line);
    // Stores the queued lines now, in one transaction. Returns whether the queue is empty.
    bool flush();
    int queued() const { return int(m_queue.size()); }

signals:
    // The first failure after logging was switched on or after the last stored line.
    void failed(const QString &message);
    // The database was found held by another program; the lines wait. Once until lines are
    // stored again.
    void busy(const QString &message);

private:
    // One EventLog row, its values as they are bound.
    struct Row
    {
        QVariant values[12];
    };

    bool open();
    void close();
    void setBusyTimeout(int ms);
    void scheduleFlush();
    void checkpointWhenDue();
    bool storeQueued(QString *error, bool *busy);
    void reportFailure(const QString &reason);

    bool m_enabled = false;
    bool m_open = false;
    bool m_failureReported = false;
    bool m_busyReported = false;
    bool m_flushing = false;
    qint64 m_dropped = 0;
    QSqlQuery m_insert;
    QSqlQuery m_begin; // the transaction's statements, prepared once
    QSqlQuery m_commit;
    QSqlQuery m_rollback;
    NameLookup m_names;
    std::deque<Row> m_queue;
    QElapsedTimer m_oldest; // since the oldest queued line arrived
    QTimer m_turn;          // the next turn of the event loop
    QTimer m_retry;         // a busy database, tried again
    QElapsedTimer m_sinceCheckpoint;
    QThreadPool m_checkpointer;
};
