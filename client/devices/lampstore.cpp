/*
 * Reads and writes lamp fitting types, channel names, fitting counts per channel, and each type's
 * measured load points with the values derived from them, all on one QSqlDatabase. Methods are
 * const but record the last failure in m_error, which callers read through lastError. Lookups give
 * empty results on failure, so some methods clear m_error first and check it afterwards to tell a
 * missing row from a failed query. Editing methods report a Result: Invalid for bad input,
 * Duplicate or Missing for name clashes and absent types, Failed for database errors, and Done
 * otherwise.
 */
#include "lampstore.h"

#include "boundsql.h"

#include "numbertext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// A number typed in a box: its leading number; none when the text starts with no number.
std::optional<double> numberOf(const QString &text)
{
    // A 0 result counts only when the trimmed text begins with the digit 0, so a typed 0 is told
    // apart from the 0 returned for text that starts with no number.
    const double value = NumberText::leadingNumber(text);
    if (value == 0 && !text.trimmed().startsWith(QLatin1Char('0')))
        return std::nullopt;
    return value;
}

} // namespace

bool LampStore::exec(const QString &sql, const QVariantList &values) const
{
    // Success is taken as the query being active after BoundSql::run, which also receives m_error
    // to fill.
    return BoundSql::run(m_db, sql, values, &m_error).isActive();
}

LampStore::Result LampStore::fail() const
{
    // The shared return for database failures; the reason stays in m_error for lastError.
    return Result::Failed;
}

QList<LampStore::FittingType> LampStore::fittingTypes() const
{
    QList<FittingType> types;
    QSqlQuery query(m_db);
    // On failure the error is kept and an empty list comes back.
    if (!query.exec(QStringLiteral("SELECT LampFitting_ID, LampDescription, RatedWattage FROM LampFittings "
                                   "ORDER BY LampDescription")))
        m_error = query.lastError().text();
    while (query.next())
        types << FittingType{query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()};
    return types;
}

std::optional<LampStore::FittingType> LampStore::fittingType(const QString &description) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT LampFitting_ID, LampDescription, RatedWattage FROM LampFittings WHERE LampDescription = ?"));
    query.addBindValue(description);
    if (!query.exec())
        m_error = query.lastError().text();
    // No row gives none both when the description is unknown and when the query failed; callers
    // that care clear m_error first and look at it afterwards.
    if (!query.next())
        return std::nullopt;
    return FittingType{query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()};
}

LampStore::Result LampStore::addFittingType(const QString &description, const QString &wattage) const
{
    const std::optional<double> watts = numberOf(wattage);
    // The description must be non-empty and the wattage a positive number, so a wattage of 0 or -5
    // is Invalid.
    if (description.isEmpty() || !watts || *watts <= 0)
        return Result::Invalid;
    m_error.clear();
    if (fittingType(description))
        return Result::Duplicate;
    // A failed lookup shows only in m_error, so it is checked before inserting.
    if (!m_error.isEmpty())
        return fail();
    return exec(QStringLiteral("INSERT INTO LampFittings (LampDescription, RatedWattage) VALUES (?, ?)"),
                {description, *watts})
               ? Result::Done
               : fail();
}

LampStore::Result LampStore::changeFittingType(const QString &oldDescription, const QString &description,
                                               const QString &wattage) const
{
    const std::optional<double> watts = numberOf(wattage);
    if (description.isEmpty() || !watts || *watts <= 0)
        return Result::Invalid;
    m_error.clear();
    const std::optional<FittingType> old = fittingType(oldDescription);
    // An absent old type is Missing if the lookup ran cleanly and Failed if it did not.
    if (!old)
        return m_error.isEmpty() ? Result::Missing : fail();
    const std::optional<FittingType> other = fittingType(description);
    // Finding the old type itself under the new description is no clash, so the wattage alone can
    // be changed under the same name.
    if (other && other->id != old->id)
        return Result::Duplicate;
    return exec(QStringLiteral(
                    "UPDATE LampFittings SET LampDescription = ?, RatedWattage = ? WHERE LampFitting_ID = ?"),
                {description, *watts, old->id})
               ? Result::Done
               : fail();
}

LampStore::Result LampStore::removeFittingType(const QString &description) const
{
    m_error.clear();
    const std::optional<FittingType> type = fittingType(description);
    if (!type)
        return m_error.isEmpty() ? Result::Missing : fail();
    const QVariantList id{type->id};
    // Rows that refer to the type go first, then the type itself; && stops at the first failed
    // statement, and a false result from inTransaction gives Failed.
    return BoundSql::inTransaction(
               m_db,
               [&] {
                   return exec(QStringLiteral("DELETE FROM LampFittingsonChannel WHERE LampFitting_ID = ?"),
                               id) &&
                          exec(QStringLiteral("DELETE FROM LampProperties WHERE LampFitting_ID = ?"), id) &&
                          exec(QStringLiteral("DELETE FROM LampInterpolations WHERE Lampfitting_ID = ?"),
                               id) &&
                          exec(QStringLiteral("DELETE FROM LampFittings WHERE LampFitting_ID = ?"), id);
               },
               &m_error)
               ? Result::Done
               : fail();
}

QString LampStore::channelName(int area, int channel) const
{
    QSqlQuery query(m_db);
    // Rows come in insertion order and only the first is used, which matches the row that
    // setChannelName updates.
    query.prepare(
        QStringLiteral("SELECT Channelname FROM AreaChannels WHERE Area = ? AND Channel = ? ORDER BY rowid"));
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec())
        m_error = query.lastError().text();
    return query.next() ? query.value(0).toString() : QString();
}

bool LampStore::setChannelName(int area, int channel, const QString &name) const
{
    QSqlQuery query(m_db);
    // HAVING COUNT(*) > 0 matters here. MIN over no rows would still give one row holding NULL;
    // with HAVING no row comes back, and the name is inserted instead.
    query.prepare(QStringLiteral("SELECT MIN(rowid) FROM AreaChannels WHERE Area = ? AND Channel = ? "
                                 "HAVING COUNT(*) > 0"));
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return false;
    }
    // Only the earliest row of the channel is renamed.
    if (query.next())
        return exec(QStringLiteral("UPDATE AreaChannels SET Channelname = ? WHERE rowid = ?"),
                    {name, query.value(0)});
    return exec(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"),
                {area, channel, name});
}

QList<LampStore::OnChannel> LampStore::onChannel(int area, int channel) const
{
    QList<OnChannel> list;
    QSqlQuery query(m_db);
    // The inner join drops counts whose fitting type is no longer in LampFittings; rows are sorted
    // by description.
    query.prepare(
        QStringLiteral("SELECT LampFittingsonChannel.Number, LampFittings.LampFitting_ID, "
                       "LampFittings.LampDescription FROM LampFittingsonChannel JOIN LampFittings ON "
                       "LampFittingsonChannel.LampFitting_ID = LampFittings.LampFitting_ID "
                       "WHERE LampFittingsonChannel.Area = ? AND LampFittingsonChannel.Channel = ? "
                       "ORDER BY LampFittings.LampDescription"));
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec())
        m_error = query.lastError().text();
    while (query.next())
        list << OnChannel{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toString()};
    return list;
}

LampStore::Result LampStore::addFittings(int area, int channel, int fittingId, const QString &quantity) const
{
    const std::optional<double> qty = numberOf(quantity);
    // The quantity must be a whole, non-zero number no larger than a million in size. A value of
    // 2.5, 0 or 2,000,000 is Invalid, while -3 is allowed and lowers the count.
    if (!qty || *qty == 0 || *qty != std::floor(*qty) || qAbs(*qty) > 1e6)
        return Result::Invalid;
    QSqlQuery query(m_db);
    // MIN(rowid) picks the row to update and SUM(Number) totals the type's count on the channel;
    // HAVING again makes a channel without the type return no row.
    query.prepare(
        QStringLiteral("SELECT MIN(rowid), SUM(Number) FROM LampFittingsonChannel WHERE LampFitting_ID = ? "
                       "AND Area = ? AND Channel = ? HAVING COUNT(*) > 0"));
    query.addBindValue(fittingId);
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec()) {
        m_error = query.lastError().text();
        return fail();
    }
    const bool exists = query.next();
    // The new total is the stored count plus the quantity, e.g. 4 stored and -1 entered gives 3,
    // while -5 entered gives -1.
    const qint64 count = (exists ? query.value(1).toLongLong() : 0) + qint64(*qty);
    // A type not yet on the channel cannot start below one, e.g. -2 entered for it is Invalid.
    if (!exists && count < 1)
        return Result::Invalid;
    // A total below one on a channel that had the type removes the type from that channel
    // entirely.
    if (count < 1)
        return removeFittings(area, channel, fittingId);
    // With the type already present, the first row takes the new total; otherwise a new row is
    // inserted.
    if (exists)
        return exec(QStringLiteral("UPDATE LampFittingsonChannel SET Number = ? WHERE rowid = ?"),
                    {count, query.value(0)})
                   ? Result::Done
                   : fail();
    return exec(QStringLiteral("INSERT INTO LampFittingsonChannel (LampFitting_ID, Number, Area, Channel) "
                               "VALUES (?, ?, ?, ?)"),
                {fittingId, count, area, channel})
               ? Result::Done
               : fail();
}

LampStore::Result LampStore::removeFittings(int area, int channel, int fittingId) const
{
    // Removes every row of this type on the channel.
    return exec(
               QStringLiteral(
                   "DELETE FROM LampFittingsonChannel WHERE LampFitting_ID = ? AND Area = ? AND Channel = ?"),
               {fittingId, area, channel})
               ? Result::Done
               : fail();
}

QList<LampStore::Point> LampStore::points(int fittingId) const
{
    QList<Point> list;
    QSqlQuery query(m_db);
    // Highest level first; rebuildDerived walks the list in this order.
    query.prepare(QStringLiteral("SELECT PowerPercentage, Load FROM LampProperties WHERE LampFitting_ID = ? "
                                 "ORDER BY PowerPercentage DESC"));
    query.addBindValue(fittingId);
    if (!query.exec())
        m_error = query.lastError().text();
    while (query.next())
        list << Point{query.value(0).toDouble(), query.value(1).toDouble()};
    return list;
}

QList<LampStore::Point> LampStore::pointsOrStart(int fittingId) const
{
    QList<Point> list = points(fittingId);
    // A type with no points gets a stored 0%/0 point, which is returned only if the insert worked;
    // otherwise the list stays empty and m_error holds the reason.
    if (list.isEmpty() &&
        exec(QStringLiteral(
                 "INSERT INTO LampProperties (LampFitting_ID, PowerPercentage, Load) VALUES (?, 0, 0)"),
             {fittingId}))
        list << Point{0, 0};
    return list;
}

LampStore::Result LampStore::savePoint(int fittingId, double level, double load) const
{
    // Levels outside 0 to 100 are pulled in, e.g. 120 is stored as 100 and -5 as 0.
    level = qBound(0.0, level, 100.0);
    return BoundSql::inTransaction(
               m_db,
               [&] {
                   // Deleting any point at this level first keeps one point per level, so entering
                   // a level again replaces its load. The derived values are rebuilt in the same
                   // transaction, so they match the points.
                   return exec(QStringLiteral("DELETE FROM LampProperties WHERE LampFitting_ID = ? AND "
                                              "PowerPercentage = ?"),
                               {fittingId, level}) &&
                          exec(QStringLiteral("INSERT INTO LampProperties (LampFitting_ID, PowerPercentage, "
                                              "Load) VALUES (?, ?, ?)"),
                               {fittingId, level, load}) &&
                          rebuildDerived(fittingId);
               },
               &m_error)
               ? Result::Done
               : fail();
}

bool LampStore::rebuildDerived(int fittingId) const
{
    // The type's old derived rows go first, so the rebuild starts from an empty set; with no
    // points nothing more is written.
    if (!exec(QStringLiteral("DELETE FROM LampInterpolations WHERE Lampfitting_ID = ?"), {fittingId}))
        return false;
    const QList<Point> list = points(fittingId);
    if (list.isEmpty())
        return true;
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO LampInterpolations (Lampfitting_ID, InterpolatedPercentage, "
                                  "InterpolatedLevel) VALUES (?, ?, ?)"));
    // Straight lines between neighbouring points, walked from the highest level down; a point
    // between two others is the end of both segments and written twice.
    int previousLevel = int(NumberText::roundHalfEven(list.first().percentage));
    float previousLoad = float(list.first().load);
    // Example: points 100%/2.0, 50%/1.0 and 0%/0 give a slope of 0.02 per level. The first segment
    // writes levels 50 to 100, with 50 at 1.0, 75 at 1.5 and 100 at 2.0; the next writes levels 0
    // to 50 in the same way.
    for (const Point &point : list) {
        const int level = int(NumberText::roundHalfEven(point.percentage));
        const float load = float(point.load);
        // A lone point, or one that rounds to the same level as the point before it, writes
        // nothing; it then becomes the start of the next segment.
        if (level < previousLevel) {
            const float difference = previousLoad - load;
            const int span = previousLevel - level;
            const float slope = difference / float(span);
            for (int i = 0; i <= span; ++i) {
                insert.addBindValue(fittingId);
                insert.addBindValue(level + i);
                // Each value counts up from the lower point's load, and is computed and stored at
                // float precision.
                insert.addBindValue(double(float(float(i) * slope + load)));
                if (!insert.exec()) {
                    m_error = insert.lastError().text();
                    return false;
                }
            }
        }
        previousLevel = level;
        previousLoad = load;
    }
    return true;
}

LampStore::Result LampStore::removePoint(int fittingId, double level) const
{
    // Only a point stored with exactly this level is deleted.
    return exec(QStringLiteral("DELETE FROM LampProperties WHERE LampFitting_ID = ? AND PowerPercentage = ?"),
                {fittingId, level})
               ? Result::Done
               : fail();
}

QList<LampStore::Derived> LampStore::derived(int fittingId) const
{
    QList<Derived> list;
    QSqlQuery query(m_db);
    // Grouping on both columns folds a twice-written segment end into one row when both writes
    // give the same value; rows come in level order, with ties in the order they were written.
    query.prepare(
        QStringLiteral("SELECT InterpolatedPercentage, InterpolatedLevel FROM LampInterpolations WHERE "
                       "Lampfitting_ID = ? GROUP BY InterpolatedPercentage, InterpolatedLevel "
                       "ORDER BY InterpolatedPercentage, MIN(LampInterpolations_ID)"));
    query.addBindValue(fittingId);
    if (!query.exec())
        m_error = query.lastError().text();
    while (query.next())
        list << Derived{query.value(0).toInt(), query.value(1).toFloat()};
    return list;
}
