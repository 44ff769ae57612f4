#include "consolegridmodel.h"

#include "monitorlog.h"

#include <algorithm>

ConsoleGridModel::ConsoleGridModel(MonitorLog *log, QObject *parent) : QAbstractTableModel(parent), m_log(log)
{
    m_shown = log->rowCount();
    m_batch.setSingleShot(true);
    m_batch.setInterval(RefreshMs);
    connect(&m_batch, &QTimer::timeout, this, &ConsoleGridModel::catchUp);
    connect(log, &QAbstractItemModel::rowsInserted, this, &ConsoleGridModel::logGrew);
    // The log only ever drops its oldest rows: the rows the views know move up by as many.
    connect(log, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { m_dropped += last - first + 1; });
    connect(log, &QAbstractItemModel::modelReset, this, &ConsoleGridModel::logReordered);
    connect(log, &QAbstractItemModel::layoutChanged, this, &ConsoleGridModel::logReordered);
}

void ConsoleGridModel::setLive(bool on)
{
    m_live = on;
    if (on)
        catchUp();
    else
        m_batch.stop();
}

void ConsoleGridModel::logGrew()
{
    if (m_live && !m_batch.isActive())
        m_batch.start();
}

void ConsoleGridModel::logReordered()
{
    // Every row may have moved: the views start again from the log as it is.
    beginResetModel();
    m_shown = m_log->rowCount();
    m_dropped = 0;
    endResetModel();
    m_batch.stop();
}

void ConsoleGridModel::catchUp()
{
    m_batch.stop();
    if (m_dropped > 0) {
        const int gone = std::min(m_dropped, m_shown);
        if (gone > 0) {
            beginRemoveRows({}, 0, gone - 1);
            m_shown -= gone;
            m_dropped = 0;
            endRemoveRows();
        }
        m_dropped = 0;
    }
    const int total = m_log->rowCount();
    if (total > m_shown) {
        beginInsertRows({}, m_shown, total - 1);
        m_shown = total;
        endInsertRows();
        emit rowsShown();
    }
}

int ConsoleGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ConsoleGridModel::columnCount(const QModelIndex &parent) const
{
    return m_log->columnCount(parent);
}

QVariant ConsoleGridModel::data(const QModelIndex &index, int role) const
{
    // A row that left the top of the log since the last batch shows empty until the batch.
    const int row = index.row() - m_dropped;
    if (!index.isValid() || row < 0 || index.row() >= m_shown)
        return {};
    return m_log->data(m_log->index(row, index.column()), role);
}

QVariant ConsoleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_log->headerData(section, orientation, role);
}
