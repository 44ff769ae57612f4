#pragma once

#include <QAbstractTableModel>
#include <QTimer>

class MonitorLog;

// What the console's traffic grid shows of the monitor log. The log grows by a row for every
// packet relayed; a view told of each row lays out and repaints for each, which costs the relay
// more than the relay itself. So the grid hears of the rows in batches: while the console can be
// seen, at most every RefreshMs; while it is hidden or minimised, not at all, and it catches up
// at once when it is shown again. A sort or a clear of the log is shown at once.
class ConsoleGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 250;

    explicit ConsoleGridModel(MonitorLog *log, QObject *parent = nullptr);

    // Batches flow while on; off, new rows cost nothing until it is switched on again.
    void setLive(bool on);
    bool isLive() const { return m_live; }
    // Shows every change of the log now.
    void catchUp();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // New rows are shown; the last of them is the log's newest.
    void rowsShown();

private:
    void logGrew();
    void logReordered();

    MonitorLog *m_log;
    QTimer m_batch;
    int m_shown = 0;   // rows the views know of
    int m_dropped = 0; // rows gone from the top of the log since the views were last told
    bool m_live = true;
};
