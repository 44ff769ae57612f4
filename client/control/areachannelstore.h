#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The known channels of each area and their names (table AreaChannels), as the light-levels
// editor, its channel seek and the floating preset window use them. A channel whose name was
// left empty is stored with the name " " (one blank), so that the row stays. Every value is a
// bound parameter; every write that touches more than one row is one transaction.
class AreaChannelStore
{
public:
    static constexpr int LastChannel = 255;

    struct Channel
    {
        int channel = 0;
        QString name;
        bool operator==(const Channel &) const = default;
    };

    // `db` must stay open while the object is used.
    explicit AreaChannelStore(const QSqlDatabase &db) : m_db(db) {}

    // The channels 1..255 of an area in channel order; nothing when the read failed (lastError()).
    QList<Channel> channels(int area) const;
    // The stored name of one channel ("" when there is none).
    QString channelName(int area, int channel) const;

    // Replaces the name of one channel (an empty name is stored as " ").
    bool setChannelName(int area, int channel, const QString &name);
    // What a finished seek found: the area's channels become exactly these; a channel found again
    // keeps its name, a new one is stored as " ". Nothing changes when the write fails.
    bool replaceChannels(int area, const QList<int> &found);

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    mutable QString m_lastError;
};
