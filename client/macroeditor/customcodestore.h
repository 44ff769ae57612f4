#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The site's custom codes (table CustomCodes): named bus packets that macro lines send and
// triggers and button rules recognise. A code is stored only as a whole, valid packet: its text
// in the form heard packets are compared in and its raw bytes for the macro server.
class CustomCodeStore
{
public:
    explicit CustomCodeStore(const QSqlDatabase &db) : m_db(db) {}

    struct Code
    {
        qint64 id = 0;
        QString name;
        QString text; // "1C 01 68 07 00 00 42 32"
    };
    // Every code, ordered by name.
    QList<Code> codes() const;

    // The packet of a typed code: eight bytes of one or two hex digits each, the last the
    // checksum of the first seven. Nothing, with *why set, for anything else.
    static std::optional<QByteArray> packetOf(const QString &text, QString *why);
    // The checksum button: the first seven groups and their checksum, as packet text; nothing
    // when fewer than seven groups are typed or one is not hex.
    static std::optional<QString> withChecksum(const QString &text);
    // The "Phast String" view of a code: $1C,$01,...
    static QString phastString(const QString &text);

    enum class Outcome
    {
        Saved,
        NoName,
        BadCode,
        Duplicate,
        Gone,
        Failed
    };
    // id 0 adds a row under name; another id overwrites that row (its key stays, so the lines
    // that use it send the new bytes). *why says what went wrong.
    Outcome save(qint64 id, const QString &name, const QString &text, QString *why);

    // How many macro lines, triggers and button rules use the code.
    struct Usage
    {
        int lines = 0;
        int triggers = 0;
        int buttonRules = 0;
        bool any() const { return lines + triggers + buttonRules > 0; }
    };
    Usage usage(qint64 id) const;
    bool remove(qint64 id, QString *why);

private:
    QSqlDatabase m_db;
};
