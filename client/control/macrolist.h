#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The macros as the control windows offer them (table Macros): their names, and the enabled
// flag that direct control shows and sets. Names are bound parameters, never SQL text.
class MacroList
{
public:
    explicit MacroList(const QSqlDatabase &db) : m_db(db) {}

    // One entry per distinct name, in name order.
    QStringList names() const;
    // The flag of the macro of exactly this name (letter case ignored); nothing without a row.
    std::optional<bool> enabled(const QString &macro) const;
    // False when no macro has this name or the write failed (lastError()).
    bool setEnabled(const QString &macro, bool on);

    QString lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    mutable QString m_lastError;
};
