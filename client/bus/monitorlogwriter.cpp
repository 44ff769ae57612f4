#include "monitorlogwriter.h"

#include "clock.h"
#include "datetext.h"
#include "monitorlogdatabase.h"
#include "sqlitedatabase.h"
#include "sqliteerrortext.h"

#include <QSqlError>

namespace {

const QString InsertSql = QStringLiteral(
    "INSERT INTO EventLog (Origin, Hexstring, TimeDateStamp, Macro, Comments, Area, Preset, AreaName, "
    "PresetName, Channel, ChannelName, ChannelLevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A number column: no value when empty, the number when the text is one, else the text as it is.
QVariant numberValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::Int));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return text;
    if (value == double(qint64(value)))
        return qint64(value);
    return value;
}

QString lookup(const std::function<QString(int)> &f, const QString &a)
{
    return (f && !a.isEmpty()) ? f(a.toInt()) : QString();
}

QString lookup(const std::function<QString(int, int)> &f, const QString &a, const QString &b)
{
    return (f && !b.isEmpty()) ? f(a.toInt(), b.toInt()) : QString();
}

bool exec(QSqlQuery &query, QString *error, bool *busy)
{
    if (query.exec())
        return true;
    *error = SqliteErrorText::plain(query.lastError());
    *busy = SqliteDatabase::isLockError(query.lastError());
    return false;
}

} // namespace

MonitorLogWriter::MonitorLogWriter(QObject *parent) : QObject(parent)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(BatchMs);
    connect(&m_batch, &QTimer::timeout, this, &MonitorLogWriter::flush);
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &MonitorLogWriter::flush);
    m_checkpointer.setMaxThreadCount(1);
}

MonitorLogWriter::~MonitorLogWriter()
{
    // The last lines are still stored; whoever listened may be gone already.
    blockSignals(true);
    setEnabled(false);
}

void MonitorLogWriter::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    if (on) {
        m_enabled = true;
        m_trouble = Trouble::None;
        QString error;
        if (!open(&error))
            troubled(Trouble::Failed, error);
        return;
    }
    // The lines of the time logging was on are still stored; a busy file gets a short wait. A
    // second round stores the line that tells of a recovery in the first.
    if (m_open && !m_queue.empty())
        setBusyTimeout(FinalWaitMs);
    for (int round = 0; round < 2 && !m_queue.empty(); ++round) {
        if (!flush() && m_trouble != Trouble::None)
            break;
    }
    giveUpQueued();
    m_enabled = false;
    m_queue.clear();
    m_batch.stop();
    m_retry.stop();
    m_trouble = Trouble::None;
    close();
}

bool MonitorLogWriter::open(QString *error)
{
    if (!MonitorLogDatabase::open(error))
        return false;
    // A batch is committed to the write-ahead log without waiting for the disk: a crash of the
    // client loses at most the batch not yet written, a power cut at most the last moments.
    QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Another program holding the file must not make a write wait: the lines stay queued instead.
    setBusyTimeout(0);
    // A commit only appends to the write-ahead log; copying the log into the database (which
    // flushes to disk) is left to checkpointWhenDue().
    QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    m_sinceCheckpoint.start();
    m_insert = QSqlQuery(MonitorLogDatabase::db());
    m_begin = QSqlQuery(MonitorLogDatabase::db());
    m_commit = QSqlQuery(MonitorLogDatabase::db());
    m_rollback = QSqlQuery(MonitorLogDatabase::db());
    // Immediate: a file held by another program shows at the start, before any row is written.
    const bool prepared = m_insert.prepare(InsertSql) && m_begin.prepare(QStringLiteral("BEGIN IMMEDIATE")) &&
                          m_commit.prepare(QStringLiteral("COMMIT")) &&
                          m_rollback.prepare(QStringLiteral("ROLLBACK"));
    m_open = true;
    if (!prepared) {
        *error = SqliteErrorText::plain(m_insert.lastError());
        close();
        return false;
    }
    return true;
}

void MonitorLogWriter::close()
{
    if (!m_open)
        return;
    m_checkpointer.waitForDone();
    m_insert = QSqlQuery();
    m_begin = QSqlQuery();
    m_commit = QSqlQuery();
    m_rollback = QSqlQuery();
    MonitorLogDatabase::close();
    m_open = false;
}

void MonitorLogWriter::setBusyTimeout(int ms)
{
    QSqlQuery(MonitorLogDatabase::db()).exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms));
}

bool MonitorLogWriter::write(const MonitorLine &line)
{
    if (!m_enabled)
        return false;
    const QDateTime now = Clock::now();
    if (int(m_queue.size()) >= m_maxQueued) {
        if (m_dropped++ == 0) {
            m_firstDropped = now;
            m_waitedWhileLost = qint64(m_queue.size());
            qWarning("Monitor lines are being lost from %s: %d lines wait for %s",
                     qPrintable(DateText::dateTime(now)), m_maxQueued, qPrintable(MonitorLogDatabase::path()));
        }
        m_lastDropped = now;
        return false;
    }
    Row row;
    row.queuedAt = now.toMSecsSinceEpoch();
    QVariant *v = row.values;
    v[0] = line.origin;
    v[1] = line.hexstring;
    v[2] = line.stampForLog();
    v[3] = line.macro;
    v[4] = line.comments;
    v[5] = numberValue(line.area);
    v[6] = numberValue(line.preset);
    v[7] = lookup(m_names.area, line.area);
    v[8] = lookup(m_names.preset, line.area, line.preset);
    v[9] = numberValue(line.channel);
    v[10] = lookup(m_names.channel, line.area, line.channel);
    v[11] = numberValue(line.channelLevel);
    if (m_queue.empty())
        m_oldest.start();
    m_queue.push_back(std::move(row));
    scheduleFlush();
    return true;
}

void MonitorLogWriter::scheduleFlush()
{
    if (m_flushing || m_retry.isActive())
        return; // a busy or failing database waits for its retry
    if (m_oldest.elapsed() >= BatchMs)
        flush(); // the event loop has been kept busy: no line waits longer than a batch
    else if (inBurst() && (!m_batch.isActive() || m_batch.interval() > 0))
        m_batch.start(0); // as soon as this turn of the event loop ends
    else if (!m_batch.isActive())
        m_batch.start(int(BatchMs - m_oldest.elapsed()));
}

bool MonitorLogWriter::inBurst() const
{
    return int(m_queue.size()) >= BurstLines || (m_sinceBurst.isValid() && m_sinceBurst.elapsed() < BatchMs);
}

bool MonitorLogWriter::flush()
{
    if (m_flushing)
        return false;
    m_batch.stop();
    m_retry.stop();
    if (m_queue.empty())
        return true;
    QString error;
    if (!m_open && !open(&error)) {
        troubled(Trouble::Failed, error);
        return false;
    }
    m_flushing = true;
    bool busy = false;
    const bool burst = int(m_queue.size()) >= BurstLines;
    const bool stored = storeQueued(&error, &busy);
    m_flushing = false;

    if (stored) {
        if (burst)
            m_sinceBurst.start();
        checkpointWhenDue();
        recovered();
        return m_queue.empty();
    }
    troubled(busy ? Trouble::Busy : Trouble::Failed, error);
    return false;
}

void MonitorLogWriter::troubled(Trouble kind, const QString &reason)
{
    if (m_enabled && !m_queue.empty()) {
        m_retry.setInterval(kind == Trouble::Busy ? RetryMs : FailedRetryMs);
        m_retry.start();
    }
    // Told once per spell; a failure after a busy spell is told as well.
    if (m_trouble == kind || (m_trouble == Trouble::Failed && kind == Trouble::Busy))
        return;
    m_trouble = kind;
    m_troubleReason = reason.trimmed();
    if (!m_troubleSince.isValid())
        m_troubleSince = Clock::now();
    if (kind == Trouble::Busy) {
        emit this->busy(QStringLiteral("The monitor log %1 is held by another program (%2): the lines wait "
                                       "and are stored when it is free")
                            .arg(MonitorLogDatabase::path(), m_troubleReason));
        return;
    }
    const QString message = QStringLiteral("Monitor log not stored in the monitor-log database %1: %2; up "
                                           "to %3 lines wait and are tried again every %4 s")
                                .arg(MonitorLogDatabase::path(), m_troubleReason)
                                .arg(m_maxQueued)
                                .arg(FailedRetryMs / 1000);
    qWarning("%s", qPrintable(message));
    emit failed(message);
}

QString MonitorLogWriter::lossText(qint64 waited) const
{
    const QString why = m_trouble == Trouble::Busy
                            ? QStringLiteral("it was held by another program")
                            : QStringLiteral("it could not be written (%1)").arg(m_troubleReason);
    return QStringLiteral("%1 monitor lines were not stored in the monitor-log database %2: lost between %3 "
                          "and %4, while %5 and %6 lines waited")
        .arg(m_dropped)
        .arg(MonitorLogDatabase::path(), DateText::dateTime(m_firstDropped), DateText::dateTime(m_lastDropped),
             why)
        .arg(waited);
}

void MonitorLogWriter::recovered()
{
    const Trouble was = m_trouble;
    if (m_dropped > 0) {
        const QString message = lossText(m_waitedWhileLost);
        qWarning("%s", qPrintable(message));
        m_dropped = 0;
        emit failed(message);
    } else if (was == Trouble::Failed) {
        const QString message = QStringLiteral("The monitor log %1 is stored again (it failed from %2); no "
                                               "line was lost")
                                    .arg(MonitorLogDatabase::path(), DateText::dateTime(m_troubleSince));
        qWarning("%s", qPrintable(message));
        emit restored(message);
    }
    m_trouble = Trouble::None;
    m_troubleSince = QDateTime();
}

void MonitorLogWriter::giveUpQueued()
{
    if (m_queue.empty() && m_dropped == 0)
        return;
    // The waiting lines are lost with the ones the full queue turned away: the span runs from the
    // oldest waiting line (which came before any turned away) to the last line of either.
    const qint64 waited = qint64(m_queue.size());
    if (!m_queue.empty()) {
        const QDateTime oldest = QDateTime::fromMSecsSinceEpoch(m_queue.front().queuedAt, DateText::zone());
        const QDateTime newest = QDateTime::fromMSecsSinceEpoch(m_queue.back().queuedAt, DateText::zone());
        m_firstDropped = m_dropped == 0 ? oldest : qMin(m_firstDropped, oldest);
        m_lastDropped = m_dropped == 0 ? newest : qMax(m_lastDropped, newest);
        m_dropped += waited;
    }
    // Logging ends with lines that could not be stored: nothing will store them now.
    const QString message = lossText(waited) + QStringLiteral("; logging was switched off");
    qWarning("%s", qPrintable(message));
    m_dropped = 0;
    emit failed(message);
}

bool MonitorLogWriter::storeQueued(QString *error, bool *busy)
{
    if (!exec(m_begin, error, busy))
        return false;
    for (Row &row : m_queue) {
        for (int i = 0; i < 12; ++i)
            m_insert.bindValue(i, row.values[i]);
        if (!m_insert.exec()) {
            *error = SqliteErrorText::plain(m_insert.lastError());
            *busy = SqliteDatabase::isLockError(m_insert.lastError());
            m_rollback.exec();
            return false;
        }
    }
    if (!exec(m_commit, error, busy)) {
        m_rollback.exec();
        return false;
    }
    m_queue.clear();
    return true;
}

void MonitorLogWriter::checkpointWhenDue()
{
    if (m_sinceCheckpoint.elapsed() < CheckpointMs || m_checkpointer.activeThreadCount() > 0)
        return;
    m_sinceCheckpoint.start();
    m_checkpointer.start([path = MonitorLogDatabase::path()] {
        // A connection of this thread's own; a passive checkpoint lets the writer go on meanwhile,
        // and a file held by another program is simply tried again next time.
        SqliteDatabase file(path, SqliteDatabase::Mode::ReadWrite, 0);
        if (file.isOpen())
            QSqlQuery(file.db()).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    });
}
