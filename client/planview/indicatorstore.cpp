/*
 * Reads and writes the indicator rows of each drawing and finds or creates the drawing's WMFFiles
 * row. Each write method opens its own transaction, rolls back on any failed step and records the
 * reason through fail. savePosition calls drawingId with create inside its transaction, so a new
 * drawing row and its first indicator commit together. Indices outside 1..MaxIndex are skipped on
 * reading and refused on saving.
 */
#include "indicatorstore.h"

#include "boundsql.h"
#include "plandrawings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Always gives false, so a bool method can return fail(...) in one step; the message reads "what:
// why".
bool IndicatorStore::fail(const QString &what, const QString &why) const
{
    m_lastError = what + QStringLiteral(": ") + why;
    return false;
}

qint64 IndicatorStore::drawingId(const QString &drawing, bool create)
{
    // Every drawing row is read in key order, so among several candidates the lowest key wins both
    // the exact and the file-name match.
    QSqlQuery q = BoundSql::run(
        m_db, QStringLiteral("SELECT WMFFile_ID, WMFFile FROM WMFFiles ORDER BY WMFFile_ID"), {});
    if (!q.isActive()) {
        fail(QStringLiteral("The drawings could not be read"), q.lastError().text());
        return 0;
    }
    const QString name = PlanDrawings::fileName(drawing);
    qint64 byName = 0;
    while (q.next()) {
        const QString stored = q.value(1).toString();
        // An exact stored name returns at once, ahead of any file-name match found earlier in the
        // loop.
        if (stored == drawing)
            return q.value(0).toLongLong();
        // Only a stored name holding a separator counts for the file-name match, and the
        // comparison ignores case: a stored "C:\X\Level 1.wmf" matches "level 1.wmf". byName == 0
        // keeps the first such row.
        if (byName == 0 && (stored.contains(QLatin1Char('/')) || stored.contains(QLatin1Char('\\'))) &&
            PlanDrawings::fileName(stored).compare(name, Qt::CaseInsensitive) == 0)
            byName = q.value(0).toLongLong();
    }
    // A file-name match is returned even when create is set, so no second row is made for a
    // drawing stored with its full path.
    if (byName != 0 || !create)
        return byName;
    QSqlQuery insert =
        BoundSql::run(m_db, QStringLiteral("INSERT INTO WMFFiles (WMFFile) VALUES (?)"), {drawing});
    if (!insert.isActive()) {
        fail(QStringLiteral("The drawing could not be stored"), insert.lastError().text());
        return 0;
    }
    // lastInsertId gives the new WMFFile_ID.
    return insert.lastInsertId().toLongLong();
}

QList<IndicatorStore::Indicator> IndicatorStore::indicators(qint64 drawingId) const
{
    QList<Indicator> out;
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral("SELECT PlanIndicator_ID, \"Index\", IndicatorLEFT, IndicatorTOP, "
                       "IFNULL(Area, 0) FROM PlanIndicators WHERE WMFFile_ID = ? ORDER BY \"Index\""),
        {drawingId});
    if (!q.isActive()) {
        fail(QStringLiteral("The indicators could not be read"), q.lastError().text());
        return out;
    }
    while (q.next()) {
        const int index = q.value(1).toInt();
        // Rows with an index outside 1..MaxIndex are left out of the list rather than reported.
        if (index < 1 || index > MaxIndex)
            continue;
        // A null Area reads as 0 through IFNULL.
        out.append({q.value(0).toLongLong(), index, q.value(2).toDouble(), q.value(3).toDouble(),
                    q.value(4).toInt()});
    }
    return out;
}

std::optional<IndicatorStore::Indicator> IndicatorStore::indicator(qint64 drawingId, int index) const
{
    // With several rows for the same index, the one with the lowest PlanIndicator_ID is read.
    QSqlQuery q = BoundSql::run(
        m_db,
        QStringLiteral("SELECT PlanIndicator_ID, \"Index\", IndicatorLEFT, IndicatorTOP, IFNULL(Area, 0) "
                       "FROM PlanIndicators WHERE WMFFile_ID = ? AND \"Index\" = ? "
                       "ORDER BY PlanIndicator_ID LIMIT 1"),
        {drawingId, index});
    // A failed query also gives nullopt.
    if (!q.next())
        return std::nullopt;
    return Indicator{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toDouble(),
                     q.value(3).toDouble(), q.value(4).toInt()};
}

QList<int> IndicatorStore::areas(qint64 drawingId) const
{
    QList<int> out;
    QSqlQuery q =
        BoundSql::run(m_db,
                      QStringLiteral("SELECT DISTINCT Area FROM PlanIndicators WHERE WMFFile_ID = ? "
                                     "AND Area BETWEEN 1 AND 255 ORDER BY Area"),
                      {drawingId});
    // Area 0, nulls and values above 255 are excluded by the query; a failed query gives an empty
    // list.
    while (q.next())
        out.append(q.value(0).toInt());
    return out;
}

bool IndicatorStore::hasMapping(qint64 drawingId, int area) const
{
    QSqlQuery q = BoundSql::run(m_db,
                                QStringLiteral("SELECT 1 FROM PlanAreaColours a JOIN PlanPresetColours p "
                                               "ON p.PlanAreaColour_ID = a.PlanAreaColour_ID "
                                               "WHERE a.WMFFile_ID = ? AND a.Area = ? LIMIT 1"),
                                {drawingId, area});
    // Only an area colour row that has at least one preset row counts; a colour row alone gives
    // false.
    return q.next();
}

qint64 IndicatorStore::savePosition(const QString &drawing, int index, double left, double top)
{
    // The range check comes before the transaction, so an out-of-range index writes nothing.
    if (index < 1 || index > MaxIndex) {
        fail(QStringLiteral("The indicator could not be stored"),
             QStringLiteral("index %1 is out of range").arg(index));
        return 0;
    }
    if (!m_db.transaction()) {
        fail(QStringLiteral("The indicator could not be stored"), m_db.lastError().text());
        return 0;
    }
    // drawingId runs inside the transaction, so a drawing row it inserts is rolled back if the
    // indicator write fails.
    const qint64 drawingKey = drawingId(drawing, true);
    bool ok = drawingKey != 0;
    if (ok) {
        // An existing row keeps its key and area and only its position changes; a new row is
        // inserted without an Area.
        if (const auto existing = indicator(drawingKey, index)) {
            QSqlQuery q =
                BoundSql::run(m_db,
                              QStringLiteral("UPDATE PlanIndicators SET IndicatorLEFT = ?, IndicatorTOP = ? "
                                             "WHERE PlanIndicator_ID = ?"),
                              {left, top, existing->id});
            ok = q.isActive();
            if (!ok)
                fail(QStringLiteral("The indicator could not be stored"), q.lastError().text());
        } else {
            QSqlQuery q = BoundSql::run(
                m_db,
                QStringLiteral("INSERT INTO PlanIndicators (WMFFile_ID, \"Index\", IndicatorLEFT, "
                               "IndicatorTOP) VALUES (?, ?, ?, ?)"),
                {drawingKey, index, left, top});
            ok = q.isActive();
            if (!ok)
                fail(QStringLiteral("The indicator could not be stored"), q.lastError().text());
        }
    }
    // A failed commit falls through to the rollback and gives 0 as well.
    if (ok && m_db.commit())
        return drawingKey;
    m_db.rollback();
    return 0;
}

int IndicatorStore::paste(qint64 drawingId, int area, double left, double top, bool *full)
{
    if (full)
        *full = false;
    if (!m_db.transaction()) {
        fail(QStringLiteral("The indicator could not be pasted"), m_db.lastError().text());
        return 0;
    }
    QSqlQuery q = BoundSql::run(
        m_db, QStringLiteral("SELECT IFNULL(MAX(\"Index\"), 0) FROM PlanIndicators WHERE WMFFile_ID = ?"),
        {drawingId});
    bool ok = q.isActive();
    // Example: a highest index of 12 gives next 13; a drawing without indicators gives IFNULL 0
    // and so next 1.
    const int next = ok && q.next() ? q.value(0).toInt() + 1 : 0;
    // With 2500 indicators next is 2501: the transaction is rolled back, *full is set and fail
    // records the reason.
    if (ok && next > MaxIndex) {
        m_db.rollback();
        if (full)
            *full = true;
        fail(QStringLiteral("The indicator could not be pasted"),
             QStringLiteral("a drawing holds at most %1 indicators").arg(MaxIndex));
        return 0;
    }
    if (ok) {
        QSqlQuery insert =
            BoundSql::run(m_db,
                          QStringLiteral("INSERT INTO PlanIndicators (WMFFile_ID, \"Index\", IndicatorLEFT, "
                                         "IndicatorTOP, Area) VALUES (?, ?, ?, ?, ?)"),
                          {drawingId, next, left, top, area});
        ok = insert.isActive();
        if (!ok)
            fail(QStringLiteral("The indicator could not be pasted"), insert.lastError().text());
    } else {
        fail(QStringLiteral("The indicator could not be pasted"), q.lastError().text());
    }
    if (ok && m_db.commit())
        return next;
    m_db.rollback();
    return 0;
}

bool IndicatorStore::remove(qint64 drawingId, int index)
{
    if (!m_db.transaction())
        return fail(QStringLiteral("The indicator could not be deleted"), m_db.lastError().text());
    // Channel rows go first, found through the indicator rows they belong to; the indicator rows
    // are deleted after, so the subquery can still find them.
    QSqlQuery channels =
        BoundSql::run(m_db,
                      QStringLiteral("DELETE FROM PlanIndicatorChannels WHERE PlanIndicator_ID IN "
                                     "(SELECT PlanIndicator_ID FROM PlanIndicators "
                                     "WHERE WMFFile_ID = ? AND \"Index\" = ?)"),
                      {drawingId, index});
    bool ok = channels.isActive();
    // why keeps the first failing step's reason, so a later database error does not replace it.
    QString why = ok ? QString() : channels.lastError().text();
    if (ok) {
        // Every row with this index on the drawing is deleted; an index with no rows still
        // succeeds.
        QSqlQuery rows = BoundSql::run(
            m_db, QStringLiteral("DELETE FROM PlanIndicators WHERE WMFFile_ID = ? AND \"Index\" = ?"),
            {drawingId, index});
        ok = rows.isActive();
        if (!ok)
            why = rows.lastError().text();
    }
    if (ok && m_db.commit())
        return true;
    // When both statements ran and only the commit failed, the reason is read from the connection.
    if (why.isEmpty())
        why = m_db.lastError().text();
    m_db.rollback();
    return fail(QStringLiteral("The indicator could not be deleted"), why);
}
