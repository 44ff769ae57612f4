/*
 * Fills a freshly opened configuration database with test names for areas, presets and channels.
 * It stops at the first insert that fails and keeps that error text. The destructor closes the
 * database again.
 */
#include "namedsite.h"

#include "configdatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Binds the values by position, in list order, to the ? placeholders; on failure it writes the
// driver's error text through error, which must not be null.
bool insert(const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery query(ConfigDatabase::db());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}
} // namespace

NamedSite::NamedSite()
{
    // When the base site failed to set up, its error is kept and m_ready stays false.
    if (!ConfigSite::isReady()) {
        m_error = ConfigSite::error();
        return;
    }
    if (!ConfigDatabase::openAndUpgrade(&m_error))
        return;
    const QString area = QStringLiteral("INSERT INTO AreaNames (Area, AreaName) VALUES (?, ?)");
    const QString preset =
        QStringLiteral("INSERT INTO PresetNames (Area, Preset, PresetName) VALUES (?, ?, ?)");
    const QString channel =
        QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)");
    // The && chain stops at the first failed insert, so m_error holds that insert's message. Rows
    // such as area 300 or channel 257 fall outside the name tables, and the null QVariant stores a
    // channel without a name.
    m_ready = insert(area, {3, QStringLiteral("Foyer")}, &m_error) &&
              insert(area, {0, QStringLiteral("Everywhere")}, &m_error) &&
              insert(area, {5, QStringLiteral(" Hall ")}, &m_error) &&
              insert(area, {300, QStringLiteral("Nowhere")}, &m_error) &&
              insert(area, {21, QStringLiteral("Stage %1 left")}, &m_error) &&
              insert(preset, {21, 2, QStringLiteral("Cue %2 of %1")}, &m_error) &&
              insert(preset, {3, 2, QStringLiteral("Bright")}, &m_error) &&
              insert(preset, {3, 13, QStringLiteral("Dim")}, &m_error) &&
              insert(preset, {3, 96, QStringLiteral("Last")}, &m_error) &&
              insert(preset, {3, 97, QStringLiteral("Beyond")}, &m_error) &&
              insert(channel, {3, 1, QStringLiteral("Downlights")}, &m_error) &&
              insert(channel, {3, 4, QVariant()}, &m_error) &&
              insert(channel, {3, 256, QStringLiteral("Spare")}, &m_error) &&
              insert(channel, {3, 257, QStringLiteral("Beyond")}, &m_error) &&
              insert(channel, {0, 1, QStringLiteral("Nowhere")}, &m_error);
}

NamedSite::~NamedSite()
{
    ConfigDatabase::close();
}
