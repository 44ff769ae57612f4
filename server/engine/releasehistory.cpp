/*
 * Holds text lines as a one-column list model: append inserts at the end and then, past MaxLines,
 * removes the first line, each under its own row signals; clear resets the model; data answers
 * only the display role.
 */
#include "releasehistory.h"

ReleaseHistory::ReleaseHistory(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ReleaseHistory::append(const QString &line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
    if (m_lines.size() > MaxLines) {
        beginRemoveRows({}, 0, 0);
        m_lines.removeFirst();
        endRemoveRows();
    }
}

void ReleaseHistory::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

int ReleaseHistory::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ReleaseHistory::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_lines.size())
        return {};
    return m_lines.at(index.row());
}
