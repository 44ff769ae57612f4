#pragma once

#include "emailstore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// What the macro editor's entry tabs offer to choose from, read from the configuration
// database: the names of areas, presets and channels, the macros, custom codes, e-mails and
// roll calls, and the texts of one e-mail. A read that fails gives an empty list, as a site
// without such names does; the tabs then offer the bare numbers.
class MacroEntryChoices
{
public:
    // A row a list offers by name; id is what the line stores (0 where it stores the name).
    struct Named
    {
        qint64 id = 0;
        QString name;
    };
    // The name of a numbered thing: an area, a preset of an area, a channel of an area.
    struct Numbered
    {
        int number = 0;
        QString name;
    };

    explicit MacroEntryChoices(const QSqlDatabase &db) : m_db(db) {}

    // Every area name, in area order.
    QList<Numbered> areaNames() const;
    QList<Numbered> presetNames(int area) const;
    QList<Numbered> channelNames(int area) const;
    // By name, case ignored.
    QList<Named> macros() const;
    QList<Named> customCodes() const;
    QList<Named> emails() const;
    // Each name once, case ignored.
    QList<Named> rollCallNames() const;
    // Recipients, subject and message of an e-mail; nothing when there is no such e-mail.
    std::optional<EmailStore::Email> email(qint64 id) const;

private:
    QList<Named> named(const QString &sql) const;
    QList<Numbered> numbered(const QString &sql, const QVariantList &values) const;

    QSqlDatabase m_db;
};
