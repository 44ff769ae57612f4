/*
 * Reads and writes the indicator set-up tables. These are an indicator's area in PlanIndicators,
 * one PlanAreaColours row per drawing and area with its default colour, the PlanPresetColours rows
 * beneath that row, and the ticked channels in PlanIndicatorChannels. Mappings and the default
 * colour are reached through the indicator's area, so all indicators of one area on a drawing
 * share them. Calls that pass m_lastError to BoundSql leave the failure text there.
 */
#include "indicatorsetupstore.h"

#include "boundsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Success is judged by the query being active after BoundSql runs it; any error text goes to
// m_lastError.
bool IndicatorSetupStore::exec(const QString &sql, const QVariantList &values) const
{
    return BoundSql::run(m_db, sql, values, &m_lastError).isActive();
}

QList<IndicatorSetupStore::Mapping> IndicatorSetupStore::mappings(qint64 drawingId, int index) const
{
    QList<Mapping> out;
    // GROUP BY Preset yields one row per preset even if the drawing has several colour rows for
    // the area. A NULL colour comes back as 0 and a NULL icon as empty text.
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral(
            "SELECT c.Area, p.Preset, IFNULL(p.Colour, 0), IFNULL(p.Icon, '') FROM PlanIndicators i "
            "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
            "JOIN PlanPresetColours p ON p.PlanAreaColour_ID = c.PlanAreaColour_ID "
            "WHERE i.WMFFile_ID = ? AND i.\"Index\" = ? "
            "GROUP BY p.Preset ORDER BY p.Preset"),
        {drawingId, index}, &m_lastError);
    if (!q.isActive())
        return out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toLongLong(), q.value(3).toString()});
    return out;
}

std::optional<qint64> IndicatorSetupStore::defaultColour(qint64 drawingId, int index) const
{
    // No error text is kept here. No row, a failed query included, gives nullopt. The earliest
    // area-colour row wins.
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral("SELECT IFNULL(c.DefaultColour, 0) FROM PlanIndicators i "
                       "JOIN PlanAreaColours c ON c.WMFFile_ID = i.WMFFile_ID AND c.Area = i.Area "
                       "WHERE i.WMFFile_ID = ? AND i.\"Index\" = ? ORDER BY c.PlanAreaColour_ID LIMIT 1"),
        {drawingId, index});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool IndicatorSetupStore::setArea(qint64 drawingId, int index, int area)
{
    return exec(QStringLiteral("UPDATE PlanIndicators SET Area = ? WHERE WMFFile_ID = ? AND \"Index\" = ?"),
                {area, drawingId, index});
}

// All steps run in one transaction. It is committed only when every step succeeds and rolled back
// otherwise, so a failure leaves the area and the mappings as they were.
bool IndicatorSetupStore::enter(qint64 drawingId, int index, int area, int preset, qint64 colour,
                                const std::optional<QString> &icon, qint64 defaultColour)
{
    if (!m_db.transaction()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    bool ok = setArea(drawingId, index, area);
    qint64 areaRow = 0;
    if (ok) {
        // The area-colour row with the lowest id is used. If the area has none on this drawing
        // yet, one is created with the given default colour.
        QSqlQuery q = BoundSql::run(
            m_db,
            QStringLiteral("SELECT PlanAreaColour_ID FROM PlanAreaColours WHERE Area = ? AND WMFFile_ID = ? "
                           "ORDER BY PlanAreaColour_ID LIMIT 1"),
            {area, drawingId}, &m_lastError);
        ok = q.isActive();
        if (ok && q.next()) {
            areaRow = q.value(0).toLongLong();
        } else if (ok) {
            QSqlQuery insert = BoundSql::run(
                m_db,
                QStringLiteral(
                    "INSERT INTO PlanAreaColours (WMFFile_ID, Area, DefaultColour) VALUES (?, ?, ?)"),
                {drawingId, area, defaultColour}, &m_lastError);
            ok = insert.isActive();
            areaRow = insert.lastInsertId().toLongLong();
        }
    }
    // A colour of zero or less is stored as 1, so a stored colour never equals the 0 that
    // mappings() reports for a NULL colour.
    const qint64 stored = colour > 0 ? colour : 1;
    if (ok) {
        QSqlQuery q = BoundSql::run(
            m_db,
            QStringLiteral("SELECT rowid FROM PlanPresetColours WHERE PlanAreaColour_ID = ? AND Preset = ? "
                           "ORDER BY rowid LIMIT 1"),
            {areaRow, preset}, &m_lastError);
        ok = q.isActive();
        if (ok && q.next()) {
            const qint64 row = q.value(0).toLongLong();
            // With no icon chosen, an update keeps the stored icon, while an insert stores NULL.
            ok = icon ? exec(QStringLiteral(
                                 "UPDATE PlanPresetColours SET Colour = ?, Icon = ? WHERE rowid = ?"),
                             {stored, *icon, row})
                      : exec(QStringLiteral("UPDATE PlanPresetColours SET Colour = ? WHERE rowid = ?"),
                             {stored, row});
        } else if (ok) {
            ok =
                exec(QStringLiteral("INSERT INTO PlanPresetColours (PlanAreaColour_ID, Preset, Colour, Icon) "
                                    "VALUES (?, ?, ?, ?)"),
                     {areaRow, preset, stored, icon ? QVariant(*icon) : QVariant()});
        }
    }
    if (ok && m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

bool IndicatorSetupStore::deleteMapping(qint64 drawingId, int area, int preset)
{
    // Removes the preset from every colour row of that area on the drawing, so it goes for all
    // indicators of the area.
    return exec(
        QStringLiteral("DELETE FROM PlanPresetColours WHERE Preset = ? AND PlanAreaColour_ID IN "
                       "(SELECT PlanAreaColour_ID FROM PlanAreaColours WHERE Area = ? AND WMFFile_ID = ?)"),
        {preset, area, drawingId});
}

bool IndicatorSetupStore::setDefaultColour(qint64 drawingId, int area, qint64 colour)
{
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral("UPDATE PlanAreaColours SET DefaultColour = ? WHERE WMFFile_ID = ? AND Area = ?"),
        {colour, drawingId, area}, &m_lastError);
    if (!q.isActive())
        return false;
    // An update that succeeded but matched no row returns false and leaves m_lastError as it was.
    // A caller can use this to tell a missing area row from a failed query.
    return q.numRowsAffected() > 0;
}

QList<IndicatorSetupStore::Channel> IndicatorSetupStore::channels(qint64 planIndicatorId) const
{
    QList<Channel> out;
    QSqlQuery q =
        BoundSql::run(m_db,
                      QStringLiteral("SELECT Channel, IFNULL(Switching, 0) FROM PlanIndicatorChannels "
                                     "WHERE PlanIndicator_ID = ? ORDER BY Channel"),
                      {planIndicatorId});
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toInt() != 0});
    return out;
}

bool IndicatorSetupStore::tickChannel(qint64 planIndicatorId, int channel, bool ticked)
{
    if (!ticked)
        return exec(
            QStringLiteral("DELETE FROM PlanIndicatorChannels WHERE PlanIndicator_ID = ? AND Channel = ?"),
            {planIndicatorId, channel});
    // A channel already listed is left as it is rather than inserted a second time.
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral("SELECT 1 FROM PlanIndicatorChannels WHERE PlanIndicator_ID = ? AND Channel = ?"),
        {planIndicatorId, channel}, &m_lastError);
    if (!q.isActive())
        return false;
    if (q.next())
        return true;
    return exec(QStringLiteral("INSERT INTO PlanIndicatorChannels (PlanIndicator_ID, Channel) VALUES (?, ?)"),
                {planIndicatorId, channel});
}

bool IndicatorSetupStore::tickSwitching(qint64 planIndicatorId, int channel, bool ticked)
{
    // Ticking switching first makes sure the channel row exists. Unticking only clears the flag
    // and keeps the channel.
    if (ticked && !tickChannel(planIndicatorId, channel, true))
        return false;
    return exec(
        QStringLiteral(
            "UPDATE PlanIndicatorChannels SET Switching = ? WHERE PlanIndicator_ID = ? AND Channel = ?"),
        {ticked ? 1 : 0, planIndicatorId, channel});
}
