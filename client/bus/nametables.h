#pragma once

#include "configdatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The names the operator gave to areas, presets and channels (tables AreaNames, PresetNames and
// AreaChannels), kept in memory so that naming a packet in the monitor costs no query, and the
// display texts made from them: "   Foyer(12)   " for a named area 12, "12" for an unnamed one.
class NameTables
{
public:
    static constexpr int LastArea = 255;
    static constexpr int LastPreset = 96;
    static constexpr int LastChannel = 256;
    static inline const QString AllChannels = QStringLiteral("All Channels");

    NameTables();

    // Rebuilds the three tables from the configuration database, each completely before the
    // next. Rows whose numbers have no place in the tables are passed over. Returns false (and
    // says why) when a table cannot be read; the tables read so far stay loaded.
    bool GetAreaPresetNames(const QSqlDatabase &db, QString *error = nullptr);
    bool GetAreaPresetNames(QString *error = nullptr) { return GetAreaPresetNames(ConfigDatabase::db(), error); }

    // Display texts: the framed name when one is stored, else the bare number.
    QString AreaString(int area) const;
    // "" for presets above 96.
    QString PresetString(int area, int preset) const;
    // "" for channels below 0 or above 256.
    QString ChannelString(int area, int channel) const;

    // The stored names themselves ("" when none), as the monitor log keeps them.
    QString areaName(int area) const;
    QString presetName(int area, int preset) const;
    QString channelName(int area, int channel) const;

private:
    static QString display(const QString &name, int number);
    static bool isArea(int area) { return area >= 0 && area <= LastArea; }

    std::vector<QString> m_areas;    // area 0..255
    std::vector<QString> m_presets;  // (area 0..255, preset 1..96)
    std::vector<QString> m_channels; // (area 1..255, channel 0..256)
};
