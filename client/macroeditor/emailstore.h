#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The e-mails macros send (table Emails): a name, the recipients, the subject and the message.
// The texts are stored as typed; the checks look at them without leading and trailing blanks.
class EmailStore
{
public:
    explicit EmailStore(const QSqlDatabase &db) : m_db(db) {}

    struct Email
    {
        qint64 id = 0;
        QString name;
        QString recipients;
        QString subject;
        QString message;
    };
    // Every e-mail in the table's order.
    QList<Email> emails() const;
    std::optional<Email> email(qint64 id) const;

    // The first recipient of a list (separated by ";" or ",") that is no e-mail address, as
    // typed; empty when all are addresses.
    static QString badRecipient(const QString &recipients);

    enum class Outcome
    {
        Saved,
        NoName,
        NoRecipients,
        BadRecipient,
        NoSubject,
        NoMessage,
        Duplicate,
        Gone,
        Failed
    };
    // The checks in the order the window gives their messages; *why holds the message.
    Outcome save(const Email &email, QString *why);

    // How many macro lines send the e-mail.
    int usage(qint64 id) const;
    bool remove(qint64 id, QString *why);

private:
    QSqlDatabase m_db;
};
