/*
 * Reads and writes the AreaChannels rows of one area through the database handle given at
 * construction, every statement with bound values. Reads return what they got and leave the reason
 * for a failure in m_lastError, which even the const readers may set. setChannelName and
 * replaceChannels each run inside one transaction and roll it back when any step or the commit
 * fails, so a failed write leaves the table as it was.
 */
#include "areachannelstore.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Stored in place of an empty name so that the channel's row is kept; both writers use it.
const QString BlankName = QStringLiteral(" ");
} // namespace

QList<AreaChannelStore::Channel> AreaChannelStore::channels(int area) const
{
    QList<Channel> result;
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT Channel, Channelname FROM AreaChannels WHERE Area = ? ORDER BY Channel"));
    query.addBindValue(area);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return result;
    }
    // The ORDER BY puts duplicate rows of a channel next to each other, so comparing with the last
    // kept entry is enough: rows 3, 3, 5 give channels 3 and 5. Channels outside 1..LastChannel
    // are dropped.
    while (query.next()) {
        const int channel = query.value(0).toInt();
        // Duplicate rows of one channel (an old import) show once.
        if (channel >= 1 && channel <= LastChannel && (result.isEmpty() || result.last().channel != channel))
            result << Channel{channel, query.value(1).toString()};
    }
    return result;
}

QString AreaChannelStore::channelName(int area, int channel) const
{
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT Channelname FROM AreaChannels WHERE Area = ? AND Channel = ? LIMIT 1"));
    query.addBindValue(area);
    query.addBindValue(channel);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return {};
    }
    return query.next() ? query.value(0).toString() : QString();
}

bool AreaChannelStore::setChannelName(int area, int channel, const QString &name)
{
    if (!m_db.transaction()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM AreaChannels WHERE Area = ? AND Channel = ?"));
    remove.addBindValue(area);
    remove.addBindValue(channel);
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"));
    insert.addBindValue(area);
    insert.addBindValue(channel);
    insert.addBindValue(name.isEmpty() ? BlankName : name);
    // The || stops at the first failure, so the first query with a valid error is the one that
    // failed; a failed commit falls through to the database's error.
    if (!remove.exec() || !insert.exec() || !m_db.commit()) {
        m_lastError = remove.lastError().isValid()   ? remove.lastError().text()
                      : insert.lastError().isValid() ? insert.lastError().text()
                                                     : m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

bool AreaChannelStore::replaceChannels(int area, const QList<int> &found)
{
    // The names of the channels found again are kept; a failed read changes nothing.
    QHash<int, QString> kept;
    QSqlQuery names(m_db);
    names.prepare(QStringLiteral("SELECT Channel, Channelname FROM AreaChannels WHERE Area = ?"));
    names.addBindValue(area);
    if (!names.exec()) {
        m_lastError = names.lastError().text();
        return false;
    }
    while (names.next())
        kept.insert(names.value(0).toInt(), names.value(1).toString());
    // Ends the SELECT before the transaction starts, so its result set is no longer held.
    names.finish();
    if (!m_db.transaction()) {
        m_lastError = m_db.lastError().text();
        return false;
    }
    // Example: with 2 "Hall" and 4 "Foyer" stored and found {2, 7}, all rows go, then 2 comes back
    // as "Hall" and 7 as " "; 4 is gone.
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM AreaChannels WHERE Area = ?"));
    remove.addBindValue(area);
    bool ok = remove.exec();
    QString error = remove.lastError().text();
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO AreaChannels (Area, Channel, Channelname) VALUES (?, ?, ?)"));
    // The first failed insert stops the loop and its error is kept; with an empty list the area is
    // left without channels.
    for (int channel : found) {
        if (!ok)
            break;
        insert.addBindValue(area);
        insert.addBindValue(channel);
        insert.addBindValue(kept.value(channel, BlankName));
        ok = insert.exec();
        error = insert.lastError().text();
    }
    if (ok && !m_db.commit()) {
        ok = false;
        error = m_db.lastError().text();
    }
    if (!ok) {
        m_lastError = error;
        m_db.rollback();
    }
    return ok;
}
