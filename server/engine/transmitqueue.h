#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The packets waiting for the bus, in the order they will be released, each with its display line
// ("1C 05 … FF E0   from 10.0.0.5 at 13/12/2026 14:05:09"). The head stays until its echo retires it.
// The model's rows are the display lines, so the console shows the queue without a copy of it.
//
// Senders take turns: a packet queued by a sender goes behind one packet of every other sender
// that still waits, so a host that floods the queue delays only itself. Each sender may hold at
// most senderLimit() packets, the whole queue at most limit(). The total is shared fairly: when it
// is full, a sender holding less than its fair share (limit() divided by the senders holding
// packets) still gets its packet in, in place of the newest packet of the sender holding the most;
// only senders at or above their share are refused.
class TransmitQueue : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QByteArray packet; // exactly as it arrived: neither checked nor changed
        QString sender;    // the sender's address, or "VantorelServer" for the server's own windows
        QString line;      // the display line
        int writes = 0;    // how often it has been written to the port
        quint64 turn = 0;  // the round of the senders' rotation it is released in
        qint64 queuedAt = 0; // when, on the clock of SerialBusPort::monotonicMs()
    };

    enum class Refusal
    {
        None,
        QueueFull,
        SenderFull
    };

    explicit TransmitQueue(QObject *parent = nullptr);

    // Queues a packet in its sender's turn; refused (and nothing queued) when the sender holds
    // senderLimit() packets, or the queue limit() and the sender at least its fair share of them.
    // moment is shown in the display line; queuedAt is the moment by which dropQueuedBefore finds it.
    Refusal enqueue(const QByteArray &packet, const QString &sender, const QDateTime &moment,
                    qint64 queuedAt = 0);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    const Entry &head() const { return m_entries.first(); }
    // Packets of this sender waiting, the head included.
    int waitingFrom(const QString &sender) const { return m_waiting.value(sender); }
    // Counts one more write of the head and returns the count.
    int noteHeadWritten();
    Entry takeHead();
    // Everything but the head goes (the console's clear button): the head keeps being written
    // until its echo retires it.
    void clearAllButHead();
    // Every packet queued before the moment goes, the head included; returns how many.
    int dropQueuedBefore(qint64 moment);
    QStringList lines() const;

    void setLimit(int limit) { m_limit = limit; }
    int limit() const { return m_limit; }
    void setSenderLimit(int limit) { m_senderLimit = limit; }
    int senderLimit() const { return m_senderLimit; }

    // The display line of a packet queued by sender at moment.
    static QString displayLine(const QByteArray &packet, const QString &sender, const QDateTime &moment);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void countChanged(int count);
    // The queue was full: a packet of the sender holding the most made room for one of a sender
    // below its fair share.
    void displaced(const QString &sender, const QByteArray &packet, const QString &forSender);

private:
    // Room for a sender holding held packets in a full queue: true when it was made.
    bool makeRoomFor(const QString &sender, int held);
    void removeRow(qsizetype row);
    void forget(const QString &sender);

    QList<Entry> m_entries;
    QHash<QString, int> m_waiting;      // packets waiting per sender
    QHash<QString, quint64> m_nextTurn; // the turn a sender's next packet gets, at the earliest
    quint64 m_currentTurn = 0;          // the turn of the packet released last
    int m_limit = 2000;
    int m_senderLimit = 200;
};
