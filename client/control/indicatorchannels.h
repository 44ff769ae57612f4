#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The channels a plan indicator gives direct control over (table PlanIndicatorChannels joined
// with PlanIndicators), with the names the indicator's area gives them (AreaChannels).
class IndicatorChannels
{
public:
    struct Row
    {
        int channel = 0;
        bool switching = false; // On/Off buttons instead of a level slider
        QString name;           // "" when the channel has no name
    };

    explicit IndicatorChannels(const QSqlDatabase &db) : m_db(db) {}

    // In channel order; channels outside 1..255 are passed over.
    QList<Row> rows(qint64 planIndicatorId, int area) const;
    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    mutable QString m_lastError;
};
