#include "transmitqueue.h"

#include "datetext.h"
#include "velonpacket.h"

TransmitQueue::TransmitQueue(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString TransmitQueue::displayLine(const QByteArray &packet, const QString &sender, const QDateTime &moment)
{
    return VelonPacket::text(packet) + QStringLiteral("  from ") + sender + QStringLiteral(" at ") +
           DateText::dateTime(moment);
}

bool TransmitQueue::enqueue(const QByteArray &packet, const QString &sender, const QDateTime &moment)
{
    if (m_entries.size() >= m_limit)
        return false;
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(Entry{packet, sender, displayLine(packet, sender, moment), 0});
    endInsertRows();
    emit countChanged(size());
    return true;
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
    emit countChanged(size());
    return e;
}

void TransmitQueue::clearAllButHead()
{
    if (m_entries.size() <= 1)
        return;
    beginRemoveRows({}, 1, int(m_entries.size()) - 1);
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
