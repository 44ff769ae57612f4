#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The rows of the "Schedules" day view: every occurrence of ScheduleWorkspace whose rule and macro
// exist, earliest first, with weekday, date, time, the rule's description and its macro, coloured by
// state; after them every rule that can never occur, marked "Never" with the reason. Column 0 holds
// the Scheduler_ID and is hidden by the view. No widgets.
class ScheduleDayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        IdColumn,
        DayColumn,
        DateColumn,
        TimeColumn,
        DescriptionColumn,
        MacroColumn,
        ColumnCount
    };

    // The four colours of the rows and of the legend.
    static QColor todayColour() { return QColor(255, 255, 192); }
    static QColor futureColour() { return QColor(255, 255, 0); }
    static QColor disabledColour() { return QColor(255, 192, 192); }
    static QColor recentlyEditedColour() { return QColor(192, 192, 255); }
    // A rule that never occurs: no legend, its "Never" tells.
    static QColor neverColour() { return QColor(240, 240, 240); }
    // The "Day" text of a rule that never occurs.
    static inline const QString NeverText = QStringLiteral("Never");
    // A rule stored less than this long before or after the present counts as recently edited.
    static constexpr qint64 RecentlyEditedSeconds = 600;

    explicit ScheduleDayModel(QObject *parent = nullptr);

    // Refills the rows from the workspace as it stands, for the date chosen in the view; `now` is
    // the present reading (strike-through of today's past occurrences, recently edited rules).
    // False when the query failed: the rows are then empty and lastError() says why.
    bool load(const QSqlDatabase &db, const QDate &chosen, const QDateTime &now);

    int schedulerId(int row) const;
    // The first row of that rule; -1 when it has none.
    int rowOf(int schedulerId) const;
    bool neverOccurs(int row) const;
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        int schedulerId = 0;
        QString texts[ColumnCount];
        QColor rowColour;
        bool recentlyEdited = false;
        bool struckThrough = false;
        bool neverOccurs = false;
    };
    bool loadNeverOccurring(const QSqlDatabase &db);

    QList<Row> m_rows;
    QString m_lastError;
    QString m_neverError;
};
