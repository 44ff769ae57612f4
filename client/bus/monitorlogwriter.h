#pragma once

#include "monitorline.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>
#include <deque>
#include <functional>

// Stores monitor lines in the table EventLog of the monitor-log database. Lines are queued and
// written in batches, one transaction for the lines of each BatchMs (or sooner, for BurstLines of
// them), so that a busy bus costs a few commits a second instead of one per line. The database stays open
// while logging is on and every value is a bound parameter.
//
// The caller never waits on the database, and no line is lost without a count. A write that
// finds the file held by another program fails at once (no busy wait); one that fails otherwise
// (a full disk, an I/O error, a file that cannot be opened) fails as well. Either way the lines
// stay queued, up to maxQueued(), and are tried again (every RetryMs while busy, FailedRetryMs
// after a failure); the trouble is told once, through busy() or failed(). Lines that arrive while
// the queue is full are counted; once lines are stored again failed() tells how many were lost and
// between which moments, or, after a failure that lost none, restored() says it is written again.
// The failure, the first lost line and the recovery also go to standard error (qWarning), where
// the journal of an unattended PC keeps them.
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

    // The longest a queued line waits for its transaction: what a crash of the client may lose.
    static constexpr int BatchMs = 250;
    // A batch this large (a burst on the bus) is stored as soon as the turn of the event loop that
    // queued it ends, not at the end of its quarter second: a commit costs little spread over this
    // many lines, and a steady bus never fills a batch this far. So are the lines of the next
    // BatchMs, the tail of the burst.
    static constexpr int BurstLines = 500;
    // How often a database that another program holds is tried again.
    static constexpr int RetryMs = 500;
    // How often a database that failed otherwise is tried again.
    static constexpr int FailedRetryMs = 2000;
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
    void setMaxQueued(int lines) { m_maxQueued = qMax(1, lines); }
    int maxQueued() const { return m_maxQueued; }

    // Queues one normalised line when logging is on. Returns whether it was queued (false when
    // logging is off or the queue is full).
    bool write(const MonitorLine &line);
    // Stores the queued lines now, in one transaction. Returns whether the queue is empty.
    bool flush();
    int queued() const { return int(m_queue.size()); }

signals:
    // The first failure after logging was switched on or after the last stored line; and, once
    // lines are stored again, how many were lost meanwhile.
    void failed(const QString &message);
    // The database was found held by another program; the lines wait. Once until lines are
    // stored again.
    void busy(const QString &message);
    // Lines are stored again after a failure, and none was lost.
    void restored(const QString &message);

private:
    // One EventLog row, its values as they are bound.
    struct Row
    {
        QVariant values[12];
        qint64 queuedAt = 0; // the clock when it was queued, in ms since the epoch
    };

    enum class Trouble
    {
        None,
        Busy,
        Failed
    };

    bool open(QString *error);
    void close();
    void setBusyTimeout(int ms);
    void scheduleFlush();
    // A burst's lines wait, or one was stored less than BatchMs ago.
    bool inBurst() const;
    void checkpointWhenDue();
    bool storeQueued(QString *error, bool *busy);
    // A write or an open did not succeed: the lines wait for the retry; told once per spell.
    void troubled(Trouble kind, const QString &reason);
    // Lines were stored: what went wrong before, and what was lost, is told.
    void recovered();
    // The lines still queued when logging ends are lost too.
    void giveUpQueued();
    // waited: the lines that were waiting in the queue meanwhile.
    QString lossText(qint64 waited) const;

    bool m_enabled = false;
    bool m_open = false;
    bool m_flushing = false;
    Trouble m_trouble = Trouble::None;
    QString m_troubleReason;
    QDateTime m_troubleSince;
    int m_maxQueued = MaxQueued;
    qint64 m_dropped = 0;
    QDateTime m_firstDropped;
    QDateTime m_lastDropped;
    qint64 m_waitedWhileLost = 0; // the lines that waited when the first was turned away
    QSqlQuery m_insert;
    QSqlQuery m_begin; // the transaction's statements, prepared once
    QSqlQuery m_commit;
    QSqlQuery m_rollback;
    NameLookup m_names;
    std::deque<Row> m_queue;
    QElapsedTimer m_oldest; // since the oldest queued line arrived
    QElapsedTimer m_sinceBurst; // since the last batch of BurstLines or more was stored
    QTimer m_batch;         // the end of the oldest queued line's batch
    QTimer m_retry;         // a busy database, tried again
    QElapsedTimer m_sinceCheckpoint;
    QThreadPool m_checkpointer;
};
