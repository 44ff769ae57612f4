#pragma once

#include <QSqlDatabase>
#include <QString>

// The one configuration password of the client, kept in table Password. It is stored as a salted
// PBKDF2-SHA256 hash ("pbkdf2-sha256$iterations$salt$key", salt and key in hexadecimal), never in
// the clear and never inside SQL text. A typed password must match exactly, letter case included.
// A blank or missing stored password means that no password is set. A plain-text password left
// by an older database is accepted once and replaced by its hash.
class ConfigPassword
{
public:
    enum class Outcome
    {
        Unlocked, // no password set, or the typed one matches
        Refused,  // a password is set and the typed one does not match
        Failed,   // the table cannot be read
    };
    struct Check
    {
        Outcome outcome = Outcome::Failed;
        QString problem; // why the check failed, or why an old plain-text password stayed as it was
    };

    static const QString IncorrectMessage;
    static const QString InvalidNewMessage;

    static Check check(const QSqlDatabase &db, const QString &typed);

    // Stores a new password (its hash) in the first row, adding the row when the table is empty.
    static bool store(const QSqlDatabase &db, const QString &password, QString *error);

    // A new password may hold only letters, digits and blanks and must not be a number.
    static bool acceptableNew(const QString &text);

    // The stored form of a password with a fresh random salt.
    static QString hashed(const QString &password);
    // Whether a stored hash was made from this password.
    static bool matchesHash(const QString &stored, const QString &typed);
    static bool isHash(const QString &stored);
};
