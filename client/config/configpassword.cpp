/*
 * Reads, checks and stores the configuration password in table Password. check reads the first
 * row: no row or a blank value unlocks, a stored hash is re-derived with PBKDF2-SHA256 from its
 * own iteration count and salt and compared byte by byte, and a matching plain-text value unlocks
 * and is rewritten as a hash. store and hashed always use a fresh 16-byte salt and the current
 * iteration count.
 */
#include "configpassword.h"

#include "singlerowtable.h"
#include "vantorelmodule.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
// Used only when hashing; matchesHash reads the count from the stored text, so changing this
// leaves existing hashes valid.
constexpr int Iterations = 60000;
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

// Compares in a time that does not depend on where the two first differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // A key of another length never matches.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // The OR of the XORs stays zero only if every byte pair is equal, and the loop never stops
    // early.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

const QString ConfigPassword::IncorrectMessage = QStringLiteral("password incorrect");
const QString ConfigPassword::InvalidNewMessage =
    QStringLiteral("Sorry, you can only use Letters and Numbers for passwords... Passwords should not being "
                   "with a numeric...");

bool ConfigPassword::isHash(const QString &stored)
{
    // Requiring the separator means a stored value equal to the bare scheme name is not taken for
    // a hash.
    return stored.startsWith(Scheme + QLatin1Char('$'));
}

QString ConfigPassword::hashed(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // Each call gets a new salt, so two hashes of one password differ and only matchesHash can
    // compare them.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(derive(password, salt, Iterations).toHex())}
        .join(QLatin1Char('$'));
}

bool ConfigPassword::matchesHash(const QString &stored, const QString &typed)
{
    // "pbkdf2-sha256$60000$<salt hex>$<key hex>" splits into four parts; any other count or scheme
    // refuses.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A zero, negative or non-numeric count refuses rather than reaching derive.
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray key = QByteArray::fromHex(parts.at(3).toLatin1());
    return sameBytes(derive(typed, salt, iterations), key);
}

ConfigPassword::Check ConfigPassword::check(const QSqlDatabase &db, const QString &typed)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT rowid, Password FROM Password ORDER BY rowid LIMIT 1")))
        return {Outcome::Failed,
                QStringLiteral("The password table cannot be read: ") + query.lastError().text()};
    // An empty table means no password is set.
    if (!query.next())
        return {Outcome::Unlocked, {}};
    const qint64 row = query.value(0).toLongLong();
    const QString stored = query.value(1).toString();
    // NULL and whitespace-only values both count as unset.
    if (query.value(1).isNull() || stored.trimmed().isEmpty())
        return {Outcome::Unlocked, {}};

    if (isHash(stored))
        return {matchesHash(stored, typed) ? Outcome::Unlocked : Outcome::Refused, {}};

    // A password an older version kept in the clear: accepted this once, then kept as a hash.
    if (stored != typed)
        return {Outcome::Refused, {}};
    QSqlQuery update(db);
    // The rowid read above makes the update touch the same row that was checked.
    update.prepare(QStringLiteral("UPDATE Password SET Password = ? WHERE rowid = ?"));
    update.addBindValue(hashed(typed));
    update.addBindValue(row);
    // The typed password was right, so the dialog unlocks even when the rewrite fails; problem
    // carries the error.
    if (!update.exec())
        return {Outcome::Unlocked,
                QStringLiteral("The configuration password could not be replaced by its hash: ") +
                    update.lastError().text()};
    return {Outcome::Unlocked, {}};
}

bool ConfigPassword::store(const QSqlDatabase &db, const QString &password, QString *error)
{
    return SingleRowTable::write(db, QStringLiteral("Password"), {QStringLiteral("Password")},
                                 {hashed(password)}, error);
}

bool ConfigPassword::acceptableNew(const QString &text)
{
    // Empty is accepted, which stores the hash of an empty string.
    return text.isEmpty() || VantorelModule::IsValidName(text);
}
