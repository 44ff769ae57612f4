/*
 * Holds the operator's area, preset and channel names in flat vectors filled from three
 * configuration tables, and turns them into monitor texts. GetAreaPresetNames clears and refills
 * each vector in turn. The lookups check the numbers against the table bounds and give an empty
 * name for anything outside them. The *String methods frame a stored name with its number, or fall
 * back to the bare number.
 */
#include "nametables.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Presets 1..96 take 96 slots per area, and channels 0..256 take 257 slots per area.
constexpr std::size_t PresetSlots = NameTables::LastPreset;
constexpr std::size_t ChannelSlots = NameTables::LastChannel + 1;

std::size_t presetIndex(int area, int preset)
{
    // Areas 0..255 each own a block and preset 1 is slot 0, so area 2 preset 5 lands at 2*96+4 =
    // 196.
    return std::size_t(area) * PresetSlots + std::size_t(preset - 1);
}

std::size_t channelIndex(int area, int channel)
{
    // Area 0 has no channel block, so area 1 starts at slot 0; area 2 channel 3 lands at 1*257+3 =
    // 260.
    return std::size_t(area - 1) * ChannelSlots + std::size_t(channel);
}

bool hasPreset(int area, int preset)
{
    return area >= 0 && area <= NameTables::LastArea && preset >= 1 && preset <= NameTables::LastPreset;
}

bool hasChannel(int area, int channel)
{
    return area >= 1 && area <= NameTables::LastArea && channel >= 0 && channel <= NameTables::LastChannel;
}

// Reads one number column; false when the value is no whole number.
bool wholeNumber(const QVariant &value, int *out)
{
    bool ok = false;
    // Text such as "abc", or a fraction such as 12.5, is refused; 12.0 read from a real column is
    // taken as 12.
    const double number = value.toDouble(&ok);
    if (!ok || number != double(int(number)))
        return false;
    *out = int(number);
    return true;
}

bool failed(QSqlQuery &query, const QString &table, QString *error)
{
    if (error)
        *error = QStringLiteral("The names of table %1 could not be read: %2")
                     .arg(table, query.lastError().text());
    return false;
}
} // namespace

NameTables::NameTables()
    : m_areas(LastArea + 1), m_presets((LastArea + 1) * PresetSlots), m_channels(LastArea * ChannelSlots)
{
}

bool NameTables::GetAreaPresetNames(const QSqlDatabase &db, QString *error)
{
    // Clearing first means a row deleted from the table leaves no stale name behind.
    std::fill(m_areas.begin(), m_areas.end(), QString());
    QSqlQuery areas(db);
    if (!areas.exec(QStringLiteral("SELECT Area, AreaName FROM AreaNames")))
        return failed(areas, QStringLiteral("AreaNames"), error);
    while (areas.next()) {
        // A row whose area is not a whole number or lies outside 0..255 is skipped; a later row
        // for the same area overwrites an earlier one.
        int area = 0;
        if (wholeNumber(areas.value(0), &area) && isArea(area))
            m_areas[std::size_t(area)] = areas.value(1).toString();
    }

    std::fill(m_presets.begin(), m_presets.end(), QString());
    QSqlQuery presets(db);
    if (!presets.exec(QStringLiteral("SELECT Area, Preset, PresetName FROM PresetNames")))
        return failed(presets, QStringLiteral("PresetNames"), error);
    while (presets.next()) {
        int area = 0;
        int preset = 0;
        if (wholeNumber(presets.value(0), &area) && wholeNumber(presets.value(1), &preset) &&
            hasPreset(area, preset))
            m_presets[presetIndex(area, preset)] = presets.value(2).toString();
    }

    std::fill(m_channels.begin(), m_channels.end(), QString());
    QSqlQuery channels(db);
    if (!channels.exec(QStringLiteral("SELECT Area, Channel, Channelname FROM AreaChannels")))
        return failed(channels, QStringLiteral("AreaChannels"), error);
    while (channels.next()) {
        int area = 0;
        int channel = 0;
        if (wholeNumber(channels.value(0), &area) && wholeNumber(channels.value(1), &channel) &&
            hasChannel(area, channel))
            m_channels[channelIndex(area, channel)] = channels.value(2).toString(); // null -> ""
    }
    // The last channel of every area reads AllChannels, whatever the table stored for it.
    for (int area = 1; area <= LastArea; ++area)
        m_channels[channelIndex(area, LastChannel)] = AllChannels;
    return true;
}

QString NameTables::display(const QString &name, int number)
{
    if (name.isEmpty())
        return QString::number(number);
    // One pass: a name holding "%1" is shown as stored, not filled in.
    return QStringLiteral("   %1(%2)   ").arg(name, QString::number(number));
}

QString NameTables::areaName(int area) const
{
    // An out-of-range area gives "", so AreaString shows the bare number for it.
    return isArea(area) ? m_areas[std::size_t(area)] : QString();
}

QString NameTables::presetName(int area, int preset) const
{
    return hasPreset(area, preset) ? m_presets[presetIndex(area, preset)] : QString();
}

QString NameTables::channelName(int area, int channel) const
{
    return hasChannel(area, channel) ? m_channels[channelIndex(area, channel)] : QString();
}

QString NameTables::AreaString(int area) const
{
    return display(areaName(area), area);
}

QString NameTables::PresetString(int area, int preset) const
{
    // Only presets above 96 give ""; preset 0 or a negative one has no stored name, so it shows as
    // its bare number.
    if (preset > LastPreset)
        return QString();
    return display(presetName(area, preset), preset);
}

QString NameTables::ChannelString(int area, int channel) const
{
    // Channels outside 0..256 give "" rather than a number.
    if (channel < 0 || channel > LastChannel)
        return QString();
    return display(channelName(area, channel), channel);
}
