#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The Prismel fibre-optic light boxes (table PrismelLightBox: three consecutive channels of one
// area per box, one row per channel) and the named levels of each box channel
// (PrismelChannelLevels), each stored with its ready channel-to-level packet that macros send.
// Every save of a box rebuilds every stored packet, so packets follow their box. Every value is
// a bound parameter; every write of several rows is one transaction that rolls back whole.
//
// The macro editor reads boxes, channels and named levels through here as well.
class LightBoxStore
{
public:
    static constexpr int LastBox = 255;
    static constexpr int LastFirstChannel = 253;

    struct Box
    {
        int number = 0;
        int area = 0;
        int firstChannel = 0;
        QStringList descriptions; // of the first, second and third channel
    };
    // One channel of a box as a macro line offers it.
    struct BoxChannel
    {
        qint64 id = 0; // PrismelLightBox_ID
        int channel = 0;
        QString description;
    };
    struct NamedLevel
    {
        qint64 id = 0; // PrismelChannelLevel_ID, what a macro line stores
        int level = 0; // 0 off .. 255 full
        QString name;
        bool operator==(const NamedLevel &) const = default;
    };
    // A named level with the box channel it belongs to, as a macro line that sets it shows it.
    // The box values are missing when the level's box row is gone.
    struct LevelInBox
    {
        qint64 id = 0; // PrismelChannelLevel_ID
        QString name;
        std::optional<int> box;
        std::optional<int> channel; // the bus channel
        QString channelDescription;
    };
    enum class ChannelCheck
    {
        Free,
        Used,     // the channel itself belongs to another box (usedBy says which)
        NextUsed, // one of the two channels after it does
    };
    enum class Write
    {
        Done,
        Refused,   // the reason in lastError(), a text for the operator
        Duplicate, // a named level: that level or that name is already on the channel
        InUse,     // macro lines still use the named levels; lastError() names the macros
        Failed,    // a database failure; lastError() says which; nothing changed
    };

    explicit LightBoxStore(const QSqlDatabase &db) : m_db(db) {}

    std::optional<Box> box(int number) const;
    QList<int> boxNumbers() const;
    // The channels of an area that boxes other than exceptBox use: channel -> box number.
    QMap<int, int> usedChannels(int area, int exceptBox) const;
    ChannelCheck checkFirstChannel(int area, int firstChannel, int box, int *usedBy = nullptr) const;

    // Stores a box (new, or an existing one moved: its rows keep their keys), then rebuilds the
    // packets of every named level of every box. Refused: box outside 1..255, area outside
    // 1..255, first channel outside 1..253 or taken by another box, a description empty.
    Write save(const Box &box);
    // Done when the box may be deleted; InUse while macro lines use any of its named levels
    // (lastError() names the macros); Failed when that could not be read.
    Write checkRemovable(int number) const;
    // Deletes the box and its named levels together; refused (InUse) while macro lines use any
    // of them.
    Write remove(int number);

    // The channels of a box, in channel order.
    QList<BoxChannel> channels(int number) const;
    // The named levels of one box channel, in level order.
    QList<NamedLevel> levels(int area, int channel) const;
    QList<NamedLevel> levelsOf(qint64 boxChannelId) const;
    // The same in the order they were named, as the macro editor offers them.
    QList<NamedLevel> levelsAsAdded(qint64 boxChannelId) const;
    // Nothing when there is no such level, or (lastError() set) when it could not be read.
    std::optional<LevelInBox> levelInBox(qint64 levelId) const;
    // Named levels in use on channels of other boxes (level, name), none that box's own channels
    // hold, in level and name order.
    QList<NamedLevel> favourites(int boxNumber) const;
    Write addLevel(int area, int channel, int level, const QString &name);
    bool removeLevel(int area, int channel, int level);

    // The stored packet of a level: the channel-to-level packet of 255 - level, one character a byte.
    static QString packetText(int area, int channel, int level);

    QString lastError() const { return m_lastError; }

private:
    Write failed(const QString &error);
    // Commits the open transaction when ok, else (or when the commit fails) rolls it back.
    Write endTransaction(bool ok, QString error);
    QList<NamedLevel> readLevels(const QString &sql, const QVariantList &values) const;
    bool rebuildPackets(QString *error);
    std::optional<qint64> boxChannelId(int area, int channel) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
