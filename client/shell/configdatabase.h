#pragma once

#include <QSqlDatabase>
#include <QString>

// The client's one open configuration database (the connection named "MainDb").
namespace ConfigDatabase {

inline const QString ConnectionName = QStringLiteral("MainDb");

// Path of master/vantorel.db in the site folder.
QString path();

// Opens master/vantorel.db as the connection MainDb and brings its schema up to date.
// On failure returns false and sets *error to a sentence naming the file and the reason.
bool openAndUpgrade(QString *error);

// The open MainDb connection (invalid before openAndUpgrade succeeded).
QSqlDatabase db();

void close();

} // namespace ConfigDatabase
