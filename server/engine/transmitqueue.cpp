#include "transmitqueue.h"

#include "datetext.h"
#include "velonpacket.h"

#include <algorithm>

TransmitQueue::TransmitQueue(QObject *parent) : QAbstractListModel(parent) {}

QString TransmitQueue::displayLine(const QByteArray &packet, const QString &sender, const QDateTime &moment)
{
    return VelonPacket::text(packet) + QStringLiteral("  from ") + sender + QStringLiteral(" at ") +
           DateText::dateTime(moment);
}

TransmitQueue::Refusal TransmitQueue::enqueue(const QByteArray &packet, const QString &sender,
                                              const QDateTime &moment, qint64 queuedAt)
{
    const int held = m_waiting.value(sender);
    if (held >= m_senderLimit)
        return Refusal::SenderFull;
    if (m_entries.size() >= m_limit && !makeRoomFor(sender, held))
        return Refusal::QueueFull;
    ++m_waiting[sender];
    // A sender that has had nothing waiting for a while starts in the current round, not in the
    // rounds it missed.
    quint64 &next = m_nextTurn[sender];
    const quint64 turn = std::max(next, m_currentTurn);
    next = turn + 1;
    // Behind every packet of this turn or an earlier one; the head never moves.
    qsizetype row = m_entries.size();
    while (row > 1 && m_entries.at(row - 1).turn > turn)
        --row;
    beginInsertRows({}, int(row), int(row));
    m_entries.insert(row, Entry{packet, sender, displayLine(packet, sender, moment), 0, turn, queuedAt});
    endInsertRows();
    emit countChanged(size());
    return Refusal::None;
}

bool TransmitQueue::makeRoomFor(const QString &sender, int held)
{
    // Below its fair share: held < limit / senders holding packets.
    if (m_waiting.isEmpty() || qint64(held) * m_waiting.size() >= m_limit)
        return false;
    int most = 0;
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        most = std::max(most, it.value());
    // The newest packet of a sender holding the most: its last turn, so the queue's end. The head
    // is being written and stays.
    for (qsizetype row = m_entries.size() - 1; row > 0; --row) {
        const Entry &e = m_entries.at(row);
        if (e.sender == sender || m_waiting.value(e.sender) != most)
            continue;
        const Entry dropped = e;
        removeRow(row);
        // Its next packet takes the turn the dropped one had.
        if (m_nextTurn.contains(dropped.sender))
            m_nextTurn[dropped.sender] = dropped.turn;
        emit displaced(dropped.sender, dropped.packet, sender);
        return true;
    }
    return false;
}

void TransmitQueue::removeRow(qsizetype row)
{
    beginRemoveRows({}, int(row), int(row));
    const QString sender = m_entries.takeAt(row).sender;
    endRemoveRows();
    forget(sender);
}

int TransmitQueue::dropQueuedBefore(qint64 moment)
{
    int dropped = 0;
    for (qsizetype row = m_entries.size() - 1; row >= 0; --row) {
        if (m_entries.at(row).queuedAt < moment) {
            removeRow(row);
            ++dropped;
        }
    }
    if (dropped == 0)
        return 0;
    if (m_entries.isEmpty()) {
        m_nextTurn.clear();
        m_currentTurn = 0;
    }
    emit countChanged(size());
    return dropped;
}

int TransmitQueue::noteHeadWritten()
{
    return ++m_entries.first().writes;
}

TransmitQueue::Entry TransmitQueue::takeHead()
{
    beginRemoveRows({}, 0, 0);
    Entry e = m_entries.takeFirst();
    endRemoveRows();
    m_currentTurn = std::max(m_currentTurn, e.turn);
    forget(e.sender);
    if (m_entries.isEmpty()) {
        // Nobody waits: every sender starts afresh, and the table holds no address for long.
        m_nextTurn.clear();
        m_currentTurn = 0;
    }
    emit countChanged(size());
    return e;
}

void TransmitQueue::forget(const QString &sender)
{
    auto it = m_waiting.find(sender);
    if (it == m_waiting.end())
        return;
    if (--it.value() <= 0) {
        // Nothing of it waits: it joins the current round when it sends again, and the tables
        // keep only senders with packets waiting.
        m_waiting.erase(it);
        m_nextTurn.remove(sender);
    }
}

void TransmitQueue::clearAllButHead()
{
    if (m_entries.size() <= 1)
        return;
    beginRemoveRows({}, 1, int(m_entries.size()) - 1);
    for (qsizetype i = 1; i < m_entries.size(); ++i)
        forget(m_entries.at(i).sender);
    m_entries.resize(1);
    endRemoveRows();
    emit countChanged(size());
}

QStringList TransmitQueue::lines() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out.append(e.line);
    return out;
}

int TransmitQueue::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TransmitQueue::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_entries.size())
        return {};
    return m_entries.at(index.row()).line;
}
