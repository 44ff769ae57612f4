#pragma once

#include <QAbstractListModel>
#include <QStringList>

// Every write of a queued packet to the port, repeats included, as its display line; the newest
// 2000 are kept.
class ReleaseHistory : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 2000;

    explicit ReleaseHistory(QObject *parent = nullptr);

    void append(const QString &line);
    void clear();
    const QStringList &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_lines;
};
