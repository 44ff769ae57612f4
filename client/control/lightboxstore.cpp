/*
 * Keeps light boxes and their named levels in the database. A box is a set of channel rows of one
 * area sharing a box number, written as three consecutive channels. Each named level belongs to
 * one of those rows and stores a ready-made channel-level packet as text. Saves and removals run
 * in one transaction that endTransaction commits or rolls back, and every failure leaves its text
 * in m_lastError. Moving a box rewrites its rows in place and rebuilds the stored packets so they
 * follow the new area and channels.
 */
#include "lightboxstore.h"

#include "vantorelmodule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Placeholder channels an existing box holds for a moment while it moves, inside the save's
// transaction: outside every real channel number.
constexpr int Placeholder = 1001;

// Binds the values in order and runs the prepared query. On failure it writes the driver's error
// text into *error, which must not be null, and returns false.
bool run(QSqlQuery &query, const QVariantList &values, QString *error)
{
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}
} // namespace

// Closes the transaction: it commits only when every step succeeded. Any failure, including a
// failed commit, rolls back and is reported as Failed with its error kept in m_lastError.
LightBoxStore::Write LightBoxStore::endTransaction(bool ok, QString error)
{
    if (ok && m_db.commit())
        return Write::Done;
    // A failed commit follows steps that all worked, so their error is empty and the commit's own
    // error text is used instead.
    if (ok)
        error = m_db.lastError().text();
    m_db.rollback();
    return failed(error);
}

LightBoxStore::Write LightBoxStore::failed(const QString &error)
{
    m_lastError = error;
    return Write::Failed;
}

// Builds the packet for 255 minus the level, so named level 0 goes out as 255 and 255 as 0. The
// bytes are kept as Latin-1 text so that each byte becomes one character.
QString LightBoxStore::packetText(int area, int channel, int level)
{
    return QString::fromLatin1(VantorelModule::ChannelLevelPacket(area, channel, 255 - level));
}

// Reads a box's rows in channel order. The area and first channel come from the lowest channel's
// row, and the descriptions are padded with empty strings up to three. nullopt means either a
// failed query (m_lastError is set) or no row with that number.
std::optional<LightBoxStore::Box> LightBoxStore::box(int number) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Area, Channel, ChannelDesc FROM PrismelLightBox"
                                 " WHERE PrismelBoxNumber = ? ORDER BY Channel"));
    query.addBindValue(number);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    Box result;
    result.number = number;
    while (query.next()) {
        if (result.descriptions.isEmpty()) {
            result.area = query.value(0).toInt();
            result.firstChannel = query.value(1).toInt();
        }
        result.descriptions << query.value(2).toString();
    }
    if (result.descriptions.isEmpty())
        return std::nullopt;
    while (result.descriptions.size() < 3)
        result.descriptions << QString();
    return result;
}

// Every box number in use, ascending and once each. On a failed query the list is empty and
// m_lastError is set.
QList<int> LightBoxStore::boxNumbers() const
{
    QList<int> result;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral(
            "SELECT DISTINCT PrismelBoxNumber FROM PrismelLightBox ORDER BY PrismelBoxNumber"))) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result << query.value(0).toInt();
    return result;
}

// Maps each channel of the area to the box that holds it. exceptBox is left out so that a box
// being saved does not collide with its own old channels. If two rows hold one channel, the later
// row wins in the map.
QMap<int, int> LightBoxStore::usedChannels(int area, int exceptBox) const
{
    QMap<int, int> used;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Channel, PrismelBoxNumber FROM PrismelLightBox"
                                 " WHERE Area = ? AND PrismelBoxNumber <> ?"));
    query.addBindValue(area);
    query.addBindValue(exceptBox);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return used;
    }
    while (query.next())
        used.insert(query.value(0).toInt(), query.value(1).toInt());
    return used;
}

// Checks the three channels a box starting here would take. Used means the first channel is held,
// and usedBy gets that box's number. NextUsed means either following channel is held. Example: a
// box holds 10..12, so first channel 8 gives NextUsed (10 is 8+2), and 13 gives Free.
LightBoxStore::ChannelCheck LightBoxStore::checkFirstChannel(int area, int firstChannel, int box,
                                                             int *usedBy) const
{
    const QMap<int, int> used = usedChannels(area, box);
    if (used.contains(firstChannel)) {
        if (usedBy)
            *usedBy = used.value(firstChannel);
        return ChannelCheck::Used;
    }
    if (used.contains(firstChannel + 1) || used.contains(firstChannel + 2))
        return ChannelCheck::NextUsed;
    return ChannelCheck::Free;
}

// Refuses bad input before opening the transaction, leaving the message in m_lastError. The
// channel check excludes this box's own rows, so a box can be saved again on the channels it
// already has.
LightBoxStore::Write LightBoxStore::save(const Box &box)
{
    if (box.number < 1 || box.number > LastBox) {
        m_lastError = QStringLiteral("You need to enter a number between 1-255 for the LightBox");
        return Write::Refused;
    }
    if (box.area < 1 || box.area > 255 || box.firstChannel < 1 || box.firstChannel > LastFirstChannel) {
        m_lastError = QStringLiteral("You need to enter an Area and select Channels before saving");
        return Write::Refused;
    }
    if (box.descriptions.size() != 3 || box.descriptions.contains(QString())) {
        m_lastError = QStringLiteral("You must enter a description for each channel in the light box. This "
                                     "description will be used to refer to this channel in the future.");
        return Write::Refused;
    }
    if (checkFirstChannel(box.area, box.firstChannel, box.number) != ChannelCheck::Free) {
        m_lastError =
            QStringLiteral("You should select a Channel that has two un-used channels directly after it.");
        return Write::Refused;
    }

    // Every write from here on is inside one transaction, so a failure part-way leaves no partial
    // move or insert behind.
    if (!m_db.transaction())
        return failed(m_db.lastError().text());
    QString error;
    QSqlQuery rows(m_db);
    // The existing rows of this box number, in key order; none found means a new box. finish()
    // closes the read before the writes start.
    rows.prepare(QStringLiteral("SELECT PrismelLightBox_ID FROM PrismelLightBox WHERE PrismelBoxNumber = ?"
                                " ORDER BY PrismelLightBox_ID"));
    QList<qint64> keys;
    bool ok = run(rows, {box.number}, &error);
    while (ok && rows.next())
        keys << rows.value(0).toLongLong();
    rows.finish();

    QSqlQuery write(m_db);
    // A new box gets three rows on channels firstChannel to firstChannel+2, with the descriptions
    // in the same order.
    if (ok && keys.isEmpty()) {
        write.prepare(
            QStringLiteral("INSERT INTO PrismelLightBox (PrismelBoxNumber, Area, Channel, ChannelDesc)"
                           " VALUES (?, ?, ?, ?)"));
        for (int k = 0; ok && k < 3; ++k)
            ok = run(write, {box.number, box.area, box.firstChannel + k, box.descriptions.at(k)}, &error);
    } else if (ok) {
        // The rows keep their keys (and so their named levels) and take the new channels; the
        // placeholders first, so that no two rows ever hold one channel on the way.
        write.prepare(QStringLiteral("UPDATE PrismelLightBox SET Channel = ? WHERE PrismelLightBox_ID = ?"));
        // Example: a box on 10..12 moving to 11..13 would otherwise put its first row on 11 while
        // the second still holds it. Parking the rows on 1001, 1002 and 1003 first avoids that
        // clash.
        for (int k = 0; ok && k < keys.size(); ++k)
            ok = run(write, {Placeholder + k, keys.at(k)}, &error);
        write.prepare(QStringLiteral("UPDATE PrismelLightBox SET PrismelBoxNumber = ?, Area = ?, Channel = ?,"
                                     " ChannelDesc = ? WHERE PrismelLightBox_ID = ?"));
        // Rows are paired with the new channels by key order, so the oldest row takes
        // firstChannel. With fewer than three rows, no row is added.
        for (int k = 0; ok && k < 3 && k < keys.size(); ++k)
            ok = run(write, {box.number, box.area, box.firstChannel + k, box.descriptions.at(k), keys.at(k)},
                     &error);
    }
    // The packets are rebuilt inside the same transaction, so a failure there rolls back the move
    // as well. The && skips the rebuild once any write has failed.
    return endTransaction(ok && rebuildPackets(&error), error);
}

// Rewrites the stored packet of every named level from its box row's current area and channel. All
// rows are read into memory and the read is finished before any update, so the select is not open
// while its table is written. It stops at the first failed update and leaves the rollback to the
// caller.
bool LightBoxStore::rebuildPackets(QString *error)
{
    QSqlQuery levels(m_db);
    if (!levels.exec(QStringLiteral(
            "SELECT l.PrismelChannelLevel_ID, b.Area, b.Channel, l.ChannelLevel FROM PrismelChannelLevels l"
            " INNER JOIN PrismelLightBox b ON l.PrismelLightBox_ID = b.PrismelLightBox_ID"
            " WHERE l.ChannelLevel IS NOT NULL"))) {
        *error = levels.lastError().text();
        return false;
    }
    QList<QVariantList> updates;
    while (levels.next())
        updates << QVariantList{
            packetText(levels.value(1).toInt(), levels.value(2).toInt(), levels.value(3).toInt()),
            levels.value(0)};
    levels.finish();
    QSqlQuery write(m_db);
    write.prepare(
        QStringLiteral("UPDATE PrismelChannelLevels SET PrismelRS232 = ? WHERE PrismelChannelLevel_ID = ?"));
    for (const QVariantList &values : std::as_const(updates))
        if (!run(write, values, error))
            return false;
    return true;
}

// Returns Done when no macro line uses a level of this box, and InUse when some do, with their
// macro names joined by commas in m_lastError. Returns Failed on a query error. The LEFT JOIN
// keeps a detail whose macro row is missing, which shows up as an empty name.
LightBoxStore::Write LightBoxStore::checkRemovable(int number) const
{
    // Macro lines that send a named level of this box would send nothing once it is gone.
    QSqlQuery users(m_db);
    users.prepare(
        QStringLiteral("SELECT DISTINCT Macros.Macro FROM MacrosDetails"
                       " INNER JOIN PrismelChannelLevels l ON MacrosDetails.PrismelChannelLevel_ID = "
                       "l.PrismelChannelLevel_ID"
                       " INNER JOIN PrismelLightBox b ON l.PrismelLightBox_ID = b.PrismelLightBox_ID"
                       " LEFT JOIN Macros ON Macros.Macro_ID = MacrosDetails.Macro_ID"
                       " WHERE b.PrismelBoxNumber = ? ORDER BY Macros.Macro"));
    users.addBindValue(number);
    if (!users.exec()) {
        m_lastError = users.lastError().text();
        return Write::Failed;
    }
    QStringList macros;
    while (users.next())
        macros << users.value(0).toString();
    if (macros.isEmpty())
        return Write::Done;
    m_lastError = macros.join(QStringLiteral(", "));
    return Write::InUse;
}

// A box still used by a macro is not removed, and the check's result is returned as it stands.
LightBoxStore::Write LightBoxStore::remove(int number)
{
    if (const Write check = checkRemovable(number); check != Write::Done)
        return check;
    if (!m_db.transaction())
        return failed(m_db.lastError().text());
    QString error;
    QSqlQuery levels(m_db);
    levels.prepare(
        QStringLiteral("DELETE FROM PrismelChannelLevels WHERE PrismelLightBox_ID IN"
                       " (SELECT PrismelLightBox_ID FROM PrismelLightBox WHERE PrismelBoxNumber = ?)"));
    QSqlQuery boxes(m_db);
    boxes.prepare(QStringLiteral("DELETE FROM PrismelLightBox WHERE PrismelBoxNumber = ?"));
    // Levels are deleted before the box rows they point to, both in one transaction. The && skips
    // the box delete when the level delete fails.
    return endTransaction(run(levels, {number}, &error) && run(boxes, {number}, &error), error);
}

// A box's channel rows with their keys, in channel order with the key breaking ties. On error the
// list is empty and m_lastError is set.
QList<LightBoxStore::BoxChannel> LightBoxStore::channels(int number) const
{
    QList<BoxChannel> result;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT PrismelLightBox_ID, Channel, ChannelDesc FROM PrismelLightBox"
                                 " WHERE PrismelBoxNumber = ? ORDER BY Channel, PrismelLightBox_ID"));
    query.addBindValue(number);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result << BoxChannel{query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString()};
    return result;
}

// Shared reader for the level queries. Each SQL text must select the key, the level and the
// description, in that order.
QList<LightBoxStore::NamedLevel> LightBoxStore::readLevels(const QString &sql,
                                                           const QVariantList &values) const
{
    QList<NamedLevel> result;
    QSqlQuery query(m_db);
    query.prepare(sql);
    QString error;
    if (!run(query, values, &error)) {
        m_lastError = error;
        return result;
    }
    while (query.next())
        result << NamedLevel{query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString()};
    return result;
}

// The levels of whichever box row holds this area and channel, lowest level first. Rows without a
// level are left out.
QList<LightBoxStore::NamedLevel> LightBoxStore::levels(int area, int channel) const
{
    return readLevels(
        QStringLiteral("SELECT l.PrismelChannelLevel_ID, l.ChannelLevel, l.ChannelLevelDesc"
                       " FROM PrismelChannelLevels l"
                       " INNER JOIN PrismelLightBox b ON l.PrismelLightBox_ID = b.PrismelLightBox_ID"
                       " WHERE b.Area = ? AND b.Channel = ? AND l.ChannelLevel IS NOT NULL"
                       " ORDER BY l.ChannelLevel"),
        {area, channel});
}

QList<LightBoxStore::NamedLevel> LightBoxStore::levelsOf(qint64 boxChannelId) const
{
    return readLevels(QStringLiteral("SELECT PrismelChannelLevel_ID, ChannelLevel, ChannelLevelDesc"
                                     " FROM PrismelChannelLevels WHERE PrismelLightBox_ID = ?"
                                     " AND ChannelLevel IS NOT NULL ORDER BY ChannelLevel"),
                      {boxChannelId});
}

// Same rows as levelsOf, but in key order rather than level order.
QList<LightBoxStore::NamedLevel> LightBoxStore::levelsAsAdded(qint64 boxChannelId) const
{
    return readLevels(QStringLiteral("SELECT PrismelChannelLevel_ID, ChannelLevel, ChannelLevelDesc"
                                     " FROM PrismelChannelLevels WHERE PrismelLightBox_ID = ?"
                                     " AND ChannelLevel IS NOT NULL ORDER BY PrismelChannelLevel_ID"),
                      {boxChannelId});
}

// Looks up one level together with its box details. The LEFT JOIN keeps a level whose box row is
// gone; its box number and channel are then nullopt and the box description is empty. nullopt
// overall means a query error (m_lastError is set) or no such level.
std::optional<LightBoxStore::LevelInBox> LightBoxStore::levelInBox(qint64 levelId) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT l.PrismelChannelLevel_ID, l.ChannelLevelDesc, b.PrismelBoxNumber,"
                                 " b.Channel, b.ChannelDesc FROM PrismelChannelLevels l"
                                 " LEFT JOIN PrismelLightBox b ON b.PrismelLightBox_ID = l.PrismelLightBox_ID"
                                 " WHERE l.PrismelChannelLevel_ID = ?"));
    QString error;
    if (!run(query, {levelId}, &error)) {
        m_lastError = error;
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    auto number = [&query](int column) {
        return query.isNull(column) ? std::nullopt : std::optional<int>(query.value(column).toInt());
    };
    return LevelInBox{query.value(0).toLongLong(), query.value(1).toString(), number(2), number(3),
                      query.value(4).toString()};
}

// Distinct level and description pairs used anywhere that this box does not already have, ordered
// by level and then name. The key column is a constant 0 because one pair can come from several
// rows.
QList<LightBoxStore::NamedLevel> LightBoxStore::favourites(int boxNumber) const
{
    return readLevels(
        QStringLiteral("SELECT DISTINCT 0, ChannelLevel, ChannelLevelDesc FROM PrismelChannelLevels f"
                       " WHERE ChannelLevel IS NOT NULL AND NOT EXISTS (SELECT 1 FROM PrismelChannelLevels o"
                       "  INNER JOIN PrismelLightBox b ON o.PrismelLightBox_ID = b.PrismelLightBox_ID"
                       "  WHERE b.PrismelBoxNumber = ? AND o.ChannelLevel = f.ChannelLevel"
                       "  AND o.ChannelLevelDesc = f.ChannelLevelDesc)"
                       " ORDER BY ChannelLevel, ChannelLevelDesc"),
        {boxNumber});
}

// The first box row on this area and channel, by key. When there is no match, m_lastError is
// cleared, so callers can tell "none" (empty error) from a failed query; addLevel relies on this.
std::optional<qint64> LightBoxStore::boxChannelId(int area, int channel) const
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT PrismelLightBox_ID FROM PrismelLightBox WHERE Area = ? AND Channel = ?"
                       " ORDER BY PrismelLightBox_ID LIMIT 1"));
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next()) {
        m_lastError.clear();
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// Adds a named level in four steps: a range check, finding the owning row, rejecting a repeated
// level or name on that row, then the insert with its packet. Example: adding level 128 named
// "Half" to a channel that already has "Half" at 64 gives Duplicate.
LightBoxStore::Write LightBoxStore::addLevel(int area, int channel, int level, const QString &name)
{
    if (level < 0 || level > 255) {
        m_lastError = QStringLiteral("The level must be expressed as 0-255");
        return Write::Refused;
    }
    const auto owner = boxChannelId(area, channel);
    if (!owner) {
        if (!m_lastError.isEmpty())
            return Write::Failed;
        m_lastError =
            QStringLiteral("No light box uses channel %1 of area %2 any more.").arg(channel).arg(area);
        return Write::Refused;
    }
    // One channel of a box holds each level and each name once.
    QSqlQuery same(m_db);
    same.prepare(QStringLiteral("SELECT COUNT(*) FROM PrismelChannelLevels WHERE PrismelLightBox_ID = ?"
                                " AND (ChannelLevel = ? OR ChannelLevelDesc = ?)"));
    QString error;
    if (!run(same, {*owner, level, name}, &error) || !same.next())
        return failed(error);
    if (same.value(0).toInt() > 0)
        return Write::Duplicate;
    same.finish();
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO PrismelChannelLevels (PrismelLightBox_ID, ChannelLevel,"
                                  " ChannelLevelDesc, PrismelRS232) VALUES (?, ?, ?, ?)"));
    // The packet is built from the level at insert time, and rebuildPackets keeps it current if
    // the box later moves.
    if (!run(insert, {*owner, level, name, packetText(area, channel, level)}, &error))
        return failed(error);
    return Write::Done;
}

// Deletes that level from every box row on this area and channel, not just the first. Deleting
// nothing still returns true.
bool LightBoxStore::removeLevel(int area, int channel, int level)
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("DELETE FROM PrismelChannelLevels WHERE ChannelLevel = ? AND PrismelLightBox_ID IN"
                       " (SELECT PrismelLightBox_ID FROM PrismelLightBox WHERE Area = ? AND Channel = ?)"));
    QString error;
    if (run(query, {level, area, channel}, &error))
        return true;
    m_lastError = error;
    return false;
}
