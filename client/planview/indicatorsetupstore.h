#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// What the indicator set-up dialog writes: the area of an indicator (PlanIndicators.Area), the
// colour and icon of each preset of that area on the drawing (PlanAreaColours and
// PlanPresetColours, shared by every indicator of the area on the drawing), the area's default
// colour, and the channels the indicator's preset window offers (PlanIndicatorChannels).
class IndicatorSetupStore
{
public:
    struct Mapping
    {
        int area = 0;
        int preset = 0;
        qint64 colour = 0;
        QString icon;
    };
    struct Channel
    {
        int channel = 0;
        bool switching = false;
    };

    explicit IndicatorSetupStore(const QSqlDatabase &db) : m_db(db) {}

    // The preset mappings of the indicator's area on the drawing, ascending preset.
    QList<Mapping> mappings(qint64 drawingId, int index) const;
    // The default colour of the indicator's area on the drawing, when the area has its row.
    std::optional<qint64> defaultColour(qint64 drawingId, int index) const;

    bool setArea(qint64 drawingId, int index, int area);
    // Stores the preset's colour (black as 1) and, when icon is set, its icon; binds the
    // indicator to the area. An area without its colour row on the drawing gets one with
    // defaultColour. One transaction.
    bool enter(qint64 drawingId, int index, int area, int preset, qint64 colour,
               const std::optional<QString> &icon, qint64 defaultColour);
    bool deleteMapping(qint64 drawingId, int area, int preset);
    // false when the area has no colour row on the drawing (nothing stored) or the write failed.
    bool setDefaultColour(qint64 drawingId, int area, qint64 colour);

    QList<Channel> channels(qint64 planIndicatorId) const;
    // Ticking adds the channel's row; unticking deletes it, its switching mark with it.
    bool tickChannel(qint64 planIndicatorId, int channel, bool ticked);
    // Ticking a switching mark ticks its channel first; unticking keeps the channel.
    bool tickSwitching(qint64 planIndicatorId, int channel, bool ticked);

    QString lastError() const { return m_lastError; }

private:
    bool exec(const QString &sql, const QVariantList &values) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
