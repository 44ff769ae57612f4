#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The client's one open configuration database (the connection named "MainDb").
namespace ConfigDatabase {

inline const QString ConnectionName = QStringLiteral("MainDb");

// Path of master/vantorel.db in the site folder.
QString path();

// Opens master/vantorel.db as the connection MainDb and brings its schema up to date.
// On failure returns false and sets *error to a sentence naming the file and the reason.
bool openAndUpgrade(QString *error);

// Texts for the operator from the last upgrade (the lock message when another program held the
// database, an index or relation the rows did not allow); empty on a normal start.
QStringList upgradeNotices();

// The open MainDb connection (invalid before openAndUpgrade succeeded).
QSqlDatabase db();

void close();
// Closes the connection but keeps its name until close(): the windows and stores that still hold
// a handle to it (they go with the main window) find it closed, and removing the name then would
// make Qt report the connection still in use.
void closeConnection();

// Writes a complete, up-to-date configuration database to a new file at path (the blank
// template brought up to date), for a new site or a test; the file is left closed.
bool createBlank(const QString &path, QString *error);

} // namespace ConfigDatabase
