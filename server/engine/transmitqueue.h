#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The packets waiting for the bus, oldest first, each with its display line ("1C 05 … FF E0   from
// 10.0.0.5 at 13/12/2026 14:05:09"). The head stays until its echo retires it. The model's rows
// are the display lines, so the console shows the queue without a copy of it.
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
    };

    explicit TransmitQueue(QObject *parent = nullptr);

    // Queues a packet; false (and nothing queued) when the queue already holds limit() packets.
    bool enqueue(const QByteArray &packet, const QString &sender, const QDateTime &moment);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return int(m_entries.size()); }
    const Entry &head() const { return m_entries.first(); }
    // Counts one more write of the head and returns the count.
    int noteHeadWritten();
    Entry takeHead();
    // Everything but the head goes (the console's clear button): the head keeps being written
    // until its echo retires it.
    void clearAllButHead();
    QStringList lines() const;

    void setLimit(int limit) { m_limit = limit; }
    int limit() const { return m_limit; }

    // The display line of a packet queued by sender at moment.
    static QString displayLine(const QByteArray &packet, const QString &sender, const QDateTime &moment);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void countChanged(int count);

private:
    QList<Entry> m_entries;
    int m_limit = 2000;
};
