#pragma once

#include "clientsettings.h"

#include <QSqlDatabase>
#include <QString>

// Writes the settings object back where the client keeps it: the one row of Config, the
// project name (table ProjectName) and the three switches of the per-user store (section
// "Client": EnableSMS, useWatchDog, LockPlanview, each "0" or "1").
namespace SettingsWriter {

// The Config row, in the order of the dialog's OK: the 24 switches, the button layout and
// editing, logging, latitude and longitude (north and west positive), the time zone given, the
// light-level and energy switches, the release rate and the shutdown lock. Text settings are
// stored as the number they start with. Adds the row when the table has none.
bool saveConfig(const QSqlDatabase &db, const ClientSettings &settings, double timeZoneHours, QString *error);

// The project name, into the first row of ProjectName (added when the table is empty).
bool saveProjectName(const QSqlDatabase &db, const QString &name, QString *error);

// A switch of section [Client] of the per-user settings file, as 1 or 0, when it does not read so
// already; the file's other lines stay as they stand. False, with the reason, when it could not be
// written.
bool saveUserSwitch(const QString &key, bool on, QString *error);
// Whether the per-user store holds a value for the key.
bool hasUserSwitch(const QString &key);

} // namespace SettingsWriter
