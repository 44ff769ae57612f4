/*
 * Reads, checks, writes and deletes rows of the Emails table through the database the store was
 * given. save runs its checks in a fixed order and stops at the first one that fails, filling *why
 * and returning the matching Outcome. Only when every check passes does it write: it updates the
 * row when the e-mail has an id and inserts one when the id is 0. badRecipient is static and is
 * the check save uses on the recipient list. usage counts the macro lines that refer to an id, and
 * remove deletes without consulting it.
 */
#include "emailstore.h"

#include "smtpmailer.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<EmailStore::Email> EmailStore::emails() const
{
    QList<Email> list;
    // A query that fails yields no rows, so the list is then empty, just as for an empty table.
    // Columns are read by position, in the SELECT's order.
    QSqlQuery q(m_db);
    q.exec(QStringLiteral(
        "SELECT Email_ID, EmailName, Receipients, Subject, Message FROM Emails ORDER BY Email_ID"));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()});
    return list;
}

// Reads the whole table through emails() and scans it, so an absent id and a failed read both give
// nullopt.
std::optional<EmailStore::Email> EmailStore::email(qint64 id) const
{
    for (const Email &e : emails())
        if (e.id == id)
            return e;
    return std::nullopt;
}

QString EmailStore::badRecipient(const QString &recipients)
{
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // The addresses the mailer will send to, each checked; a part it would find none in is bad.
    for (const QString &part : recipients.split(separators, Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        const QStringList found = SmtpMailer::envelopeRecipients(part);
        // A part must yield exactly one address, and that address must match the pattern above.
        // Failing either returns the part trimmed, so the message shows it without surrounding
        // blanks.
        if (found.size() != 1 || !address.match(found.first()).hasMatch())
            return part.trimmed();
    }
    return QString();
}

EmailStore::Outcome EmailStore::save(const Email &e, QString *why)
{
    // The name is tested untrimmed, unlike the texts checked below.
    if (e.name.isEmpty()) {
        *why = QStringLiteral("you need to have an name to refer to this email before you can save it");
        return Outcome::NoName;
    }
    if (e.recipients.trimmed().isEmpty()) {
        *why = QStringLiteral("you need to include someone to send the email to");
        return Outcome::NoRecipients;
    }
    const QString bad = badRecipient(e.recipients);
    if (!bad.isEmpty()) {
        *why = QStringLiteral("\"%1\" is not an e-mail address; separate several addresses with ; or ,")
                   .arg(bad);
        return Outcome::BadRecipient;
    }
    if (e.subject.trimmed().isEmpty()) {
        *why = QStringLiteral("please enter a subject for the message");
        return Outcome::NoSubject;
    }
    if (e.message.trimmed().isEmpty()) {
        *why = QStringLiteral("You have not entered a message");
        return Outcome::NoMessage;
    }
    // The duplicate test ignores case and leaves out the row being saved. Renaming "Alarm" to
    // "ALARM" on its own row passes, while another row named "alarm" blocks it. A failed lookup
    // does not count as a duplicate.
    QSqlQuery taken(m_db);
    taken.prepare(
        QStringLiteral("SELECT 1 FROM Emails WHERE EmailName = ? COLLATE NOCASE AND Email_ID <> ?"));
    taken.addBindValue(e.name);
    taken.addBindValue(e.id);
    if (taken.exec() && taken.next()) {
        *why = QStringLiteral("An email called \"%1\" is already saved in the Database").arg(e.name);
        return Outcome::Duplicate;
    }
    QSqlQuery q(m_db);
    // The id picks the statement: 0 means an INSERT, and any other value means an UPDATE of that
    // row. Both statements bind the four texts in the same order, and the UPDATE binds the id last
    // for its WHERE.
    q.prepare(
        e.id ? QStringLiteral("UPDATE Emails SET EmailName = ?, Receipients = ?, Subject = ?, Message = ?"
                              " WHERE Email_ID = ?")
             : QStringLiteral(
                   "INSERT INTO Emails (EmailName, Receipients, Subject, Message) VALUES (?, ?, ?, ?)"));
    for (const QString &v : {e.name, e.recipients, e.subject, e.message})
        q.addBindValue(v);
    if (e.id)
        q.addBindValue(e.id);
    if (!q.exec()) {
        *why = q.lastError().text();
        return Outcome::Failed;
    }
    // An UPDATE that matches no row still succeeds. The affected-row count is what catches a row
    // deleted after the window read it.
    if (e.id && q.numRowsAffected() == 0) {
        *why = QStringLiteral("the email \"%1\" is no longer stored (deleted elsewhere?)").arg(e.name);
        return Outcome::Gone;
    }
    return Outcome::Saved;
}

int EmailStore::usage(qint64 id) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM MacrosDetails WHERE Email_ID = ?"));
    q.addBindValue(id);
    // A failed query reads as 0 uses.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Deletes whether or not macro lines still refer to the id; usage is a separate call.
bool EmailStore::remove(qint64 id, QString *why)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM Emails WHERE Email_ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        *why = q.lastError().text();
        return false;
    }
    return true;
}
