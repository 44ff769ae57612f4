#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdio>

// The server's traffic grid ("COM Port activity"): one row per packet and event, numbered from
// the server's start (the number is never reset), the newest 9999 kept, coloured by type.
// Column 0 is empty and hidden; columns 1-5 are "#", "Type", "RS232/485 Data", "Date/Time", "Origin".
class MonitorLog : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 9999;
    static constexpr int ColumnCount = 6;

    static inline const QString TypeHeartBeat = QStringLiteral("HeartBeat");
    static inline const QString TypeError = QStringLiteral("ERROR ***");
    static inline const QString TypeSerial = QStringLiteral("232/485");
    static inline const QString TypeEcho = QStringLiteral("TCP/IP");
    static inline const QString TypeSystem = QStringLiteral("System");

    struct Row
    {
        qint64 number = 0;
        QString type;
        QString data;
        QString dateTime;
        QString origin;
    };

    explicit MonitorLog(QObject *parent = nullptr);

    // Appends a row. dateTime is read as a date and time in the regional format and written as
    // "dd/mm/yyyy HH:mm:ss"; a text that is no date is written unchanged.
    void MonitorAdditem(const QString &type, const QString &data, const QString &dateTime,
                        const QString &origin);
    // The same for a moment already known (the receive path logs many rows a second).
    void add(const QString &type, const QString &data, const QDateTime &moment, const QString &origin);

    // Empties the grid and starts it again with the "(internal time marker started)" row.
    void restart(const QDateTime &moment);
    // Sorts the entry rows by one column: numbers as numbers, other text as text.
    void sortRows(int column, Qt::SortOrder order);

    // Headless nobody sees the grid: every "ERROR ***" row is also written to this stream (standard
    // error in the program, so the journal of a service keeps it), one line each with its time.
    void setErrorStream(FILE *stream) { m_errorStream = stream; }

    const QList<Row> &rows() const { return m_rows; }
    qint64 lastNumber() const { return m_number; }

    static QColor background(const QString &type);
    // The text colour, invalid for the grid's own.
    static QColor foreground(const QString &type);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A row was appended at this position (the view scrolls to it unless frozen).
    void rowAdded(int row);

private:
    void append(Row row);

    QList<Row> m_rows;
    qint64 m_number = 0;
    FILE *m_errorStream = nullptr;
};
