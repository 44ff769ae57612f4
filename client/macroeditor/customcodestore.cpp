/*
 * Keeps the custom codes in the CustomCodes table and checks typed codes before they are stored.
 * Typed text goes through groupsOf for its hex groups, then packetOf for the eight-byte length and
 * VelonPacket's checksum rule. save stores the packet twice: as VelonPacket::trimmedText and as
 * its raw bytes in Latin-1 text. Each store works only on the database it was given and holds no
 * other state.
 */
#include "customcodestore.h"

#include "velonpacket.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The groups of a typed code: blanks separate them; each must be one or two hex digits.
std::optional<QList<quint8>> groupsOf(const QString &text, QString *why)
{
    // Each group must be exactly one or two hex digits, so "1C0" and "G1" are both rejected.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    QList<quint8> bytes;
    // Runs of blanks make no empty groups. Empty text gives an empty list, not a failure.
    for (const QString &group : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!hex.match(group).hasMatch()) {
            if (why)
                *why = QStringLiteral("\"%1\" is not a byte: you can only use 0-9 and A-F for Hex notation")
                           .arg(group);
            return std::nullopt;
        }
        bytes.append(static_cast<quint8>(group.toUInt(nullptr, 16)));
    }
    return bytes;
}

int count(const QSqlDatabase &db, const QString &sql, qint64 id)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(id);
    // A query that fails or returns no row counts as 0.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

QList<CustomCodeStore::Code> CustomCodeStore::codes() const
{
    QList<Code> list;
    QSqlQuery q(m_db);
    // If the query fails, next() finds nothing and the list comes back empty.
    q.exec(QStringLiteral("SELECT CustomCode_ID, CustomCodeName, CustomCode FROM CustomCodes"
                          " ORDER BY CustomCodeName COLLATE NOCASE"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

std::optional<QByteArray> CustomCodeStore::packetOf(const QString &text, QString *why)
{
    const auto groups = groupsOf(text, why);
    if (!groups)
        return std::nullopt;
    // Seven groups, for example, fail here with "a code is 8 bytes, 7 were given".
    if (groups->size() != VelonPacket::Size) {
        *why = QStringLiteral("a code is 8 bytes, %1 were given").arg(groups->size());
        return std::nullopt;
    }
    QByteArray packet;
    for (quint8 b : *groups)
        packet.append(static_cast<char>(b));
    if (!VelonPacket::isValid(packet)) {
        *why = QStringLiteral(
                   "the last byte should be the checksum %1 (\"calc corvessa check sum\" works it out)")
                   .arg(VelonPacket::trimmedText(
                       QByteArray(1, static_cast<char>(VelonPacket::checksum(packet.left(7))))));
        return std::nullopt;
    }
    return packet;
}

std::optional<QString> CustomCodeStore::withChecksum(const QString &text)
{
    const auto groups = groupsOf(text, nullptr);
    // More than seven groups are accepted; only the first seven are used, and the checksum
    // replaces the rest.
    if (!groups || groups->size() < 7)
        return std::nullopt;
    QByteArray seven;
    for (int i = 0; i < 7; ++i)
        seven.append(static_cast<char>(groups->at(i)));
    return VelonPacket::trimmedText(VelonPacket::withChecksum(seven));
}

QString CustomCodeStore::phastString(const QString &text)
{
    // The full text ends at the last position typed: the blanks the mask shows for the empty
    // positions after it are not part of the code.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString full = text.left(end);
    QString view = QStringLiteral("$");
    // Eight groups start at positions 0, 3, …, 21. A full code builds 33 characters, and left(31)
    // cuts the final ",$" to leave "$1C,$01,…,$32".
    for (int i = 0; i < 22; i += 3)
        view += full.mid(i, 2) + QStringLiteral(",$");
    return view.left(31);
}

CustomCodeStore::Outcome CustomCodeStore::save(qint64 id, const QString &name, const QString &text,
                                               QString *why)
{
    // A name made only of blanks counts as no name.
    if (name.trimmed().isEmpty()) {
        *why = QStringLiteral("you must give the Custom Code a name to save.");
        return Outcome::NoName;
    }
    const auto packet = packetOf(text, why);
    if (!packet)
        return Outcome::BadCode;
    QSqlQuery taken(m_db);
    // The check ignores letter case and leaves out the row being overwritten, so a row can change
    // "door" to "Door" on itself. With id 0, every row is checked.
    taken.prepare(QStringLiteral(
        "SELECT 1 FROM CustomCodes WHERE CustomCodeName = ? COLLATE NOCASE AND CustomCode_ID <> ?"));
    taken.addBindValue(name);
    taken.addBindValue(id);
    // If the check query fails, no duplicate is assumed and the write goes ahead.
    if (taken.exec() && taken.next()) {
        *why = QStringLiteral("This code is already saved in the Database");
        return Outcome::Duplicate;
    }
    QSqlQuery q(m_db);
    // An update keeps CustomCode_ID, so the rows that refer to the code now get the new bytes.
    q.prepare(
        id ? QStringLiteral("UPDATE CustomCodes SET CustomCodeName = ?, CustomCode = ?, CustomCodeRS232 = ?"
                            " WHERE CustomCode_ID = ?")
           : QStringLiteral(
                 "INSERT INTO CustomCodes (CustomCodeName, CustomCode, CustomCodeRS232) VALUES (?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(VelonPacket::trimmedText(*packet));
    // Latin-1 maps each byte 0x00–0xFF to one character, so the raw bytes survive being stored as
    // text.
    q.addBindValue(QString::fromLatin1(*packet));
    if (id)
        q.addBindValue(id);
    if (!q.exec()) {
        *why = q.lastError().text();
        return Outcome::Failed;
    }
    // An update that matched no row means the key is no longer stored.
    if (id && q.numRowsAffected() == 0) {
        *why = QStringLiteral("the custom code \"%1\" is no longer stored (deleted elsewhere?)").arg(name);
        return Outcome::Gone;
    }
    return Outcome::Saved;
}

CustomCodeStore::Usage CustomCodeStore::usage(qint64 id) const
{
    Usage u;
    u.lines = count(m_db, QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE CustomCode_ID = ?"), id);
    u.triggers = count(m_db, QStringLiteral("SELECT COUNT(*) FROM Events WHERE CustomCode_ID = ?"), id);
    u.buttonRules =
        count(m_db, QStringLiteral("SELECT COUNT(*) FROM ButtonMultiState WHERE CustomCode_ID = ?"), id);
    return u;
}

bool CustomCodeStore::remove(qint64 id, QString *why)
{
    QSqlQuery q(m_db);
    // Only the CustomCodes row is deleted here; usage counts the rows that refer to it.
    q.prepare(QStringLiteral("DELETE FROM CustomCodes WHERE CustomCode_ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *why = q.lastError().text();
        return false;
    }
    return true;
}
