#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// Values of a settings file as a person writes them by hand.
//
// The settings reader cuts a value written without quotes at its commas and hands back a list
// ("+447700900001, +44 7700 900002"), and at its first ";" as if a comment began there
// ("socket,host=127.0.0.1,port=2002;urp;", "DRIVER={SQLite3};DATABASE=/srv/bookings.db;"). These read
// such a value as it was written, the same as with quotes; only a ";" that starts the value or
// follows a blank begins a comment.
namespace SettingsValue {

// The value of key (under the store's open group) as one text, as it stands in the file; `absent`
// when the key is not there.
QString text(const QSettings &store, const QString &key, const QString &absent = {});

// A list of texts separated by commas, written with quotes or without (one pair around the whole
// list or one around each item), each item without the blanks around it. An empty item keeps its
// place (the second of ",ttyUSB1" is port 2); an empty value is no item.
QStringList list(const QSettings &store, const QString &key);

// A switch: 1 or 0, true or false in any case, blanks around ignored. `absent` when the key is not
// there or empty. Any other value also reads `absent`, and *warning (when given) then says which key
// holds what.
bool flag(const QSettings &store, const QString &key, bool absent, QString *warning = nullptr);

// The switch reading of a text on its own; *ok says whether it was one.
bool flagText(const QString &text, bool *ok);

} // namespace SettingsValue
