/*
 * Stores the client's settings in three places. saveConfig gathers every Config column with its
 * value and hands both lists to SingleRowTable::write, and saveProjectName does the same for the
 * single column of ProjectName. saveUserSwitch and hasUserSwitch work on the per-user QSettings
 * store under group Client. The column list and the value list built by saveConfig must keep the
 * same length and order, because the writer pairs the n-th column with the n-th value. A failed
 * write returns false with a sentence in *error.
 */
#include "settingswriter.h"

#include "numbertext.h"
#include "settingsfile.h"
#include "settingsvalue.h"
#include "singlerowtable.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace {

// The magnitude typed, with the sign of the direction chosen.
double signedDegrees(const QString &magnitude, bool positive)
{
    // fabs drops any sign typed in the box, so only the direction chosen decides the sign. For
    // example, "-33.5" gives -33.5 with positive false and 33.5 with positive true.
    const double value = std::fabs(NumberText::leadingNumber(magnitude));
    return positive ? value : -value;
}

} // namespace

namespace SettingsWriter {

bool saveConfig(const QSqlDatabase &db, const ClientSettings &s, double timeZoneHours, QString *error)
{
    QStringList columns;
    QVariantList values;
    // put appends to both lists together, which keeps column i paired with value i in the SQL that
    // gets built.
    auto put = [&](const QString &column, const QVariant &value) {
        columns << column;
        values << value;
    };
    // Each switch is stored in enum order, as 1 or 0, under the column name that
    // ClientSettings::column gives it.
    for (int i = 0; i < ClientSettings::SwitchCount; ++i) {
        const auto sw = ClientSettings::Switch(i);
        put(ClientSettings::column(sw), s.isOn(sw) ? 1 : 0);
    }
    put(QStringLiteral("buttonversion"), s.buttonVersion);
    put(QStringLiteral("editbuttons"), s.editButtons ? 1 : 0);
    put(QStringLiteral("enablemonitorlog"), s.enableMonitorLog ? 1 : 0);
    // leadingInt stores a text such as "500 rows" as the number it starts with.
    put(QStringLiteral("MonitorLogMaxRecords"), NumberText::leadingInt(s.maxMonitorLogRecords));
    put(QStringLiteral("LoadFromMonitorLog"), NumberText::leadingInt(s.loadFromMonitorLog));
    put(QStringLiteral("enablesensorlog"), s.enableSensorLog ? 1 : 0);
    put(QStringLiteral("SensorLogMaxRecords"), NumberText::leadingInt(s.maxSensorLogRecords));
    // Only the text "North" gives a positive latitude; "South", an empty text or any other text
    // gives a negative one.
    put(QStringLiteral("Latitude"), signedDegrees(s.latitude, s.northSouth == QStringLiteral("North")));
    // Only the text "West" gives a positive longitude; anything else gives a negative one.
    put(QStringLiteral("Longitude"), signedDegrees(s.longitude, s.eastWest == QStringLiteral("West")));
    put(QStringLiteral("Timezone"), timeZoneHours);
    put(QStringLiteral("UserCanSaveLightingPresets"), s.userCanSaveLevels ? 1 : 0);
    put(QStringLiteral("UserCanSeekchannels"), s.userCanSeekChannels ? 1 : 0);
    put(QStringLiteral("enableenergyusage"), s.enableEnergyUsage ? 1 : 0);
    put(QStringLiteral("releaserate"), NumberText::leadingInt(s.releaseRate));
    put(QStringLiteral("DoNotallowShutDown"), s.doNotAllowShutdown ? 1 : 0);

    QString reason;
    if (!SingleRowTable::write(db, QStringLiteral("Config"), columns, values, &reason)) {
        *error = QStringLiteral("The settings could not be stored in Config: ") + reason;
        return false;
    }
    return true;
}

bool saveProjectName(const QSqlDatabase &db, const QString &name, QString *error)
{
    QString reason;
    if (!SingleRowTable::write(db, QStringLiteral("ProjectName"), {QStringLiteral("ProjectName")}, {name},
                               &reason)) {
        *error = QStringLiteral("The project name could not be stored: ") + reason;
        return false;
    }
    return true;
}

bool saveUserSwitch(const QString &key, bool on, QString *error)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    // "true" stays "true": only a switch that reads otherwise is written.
    bool isSwitch = false;
    // The write is skipped only when the stored text parses as a switch and already has the wanted
    // value. A missing key or a text that is not a switch gets rewritten as "1" or "0".
    if (SettingsValue::flagText(SettingsValue::text(store, key), &isSwitch) == on && isSwitch)
        return true;
    // SettingsFile::write receives the store with its group already set to Client.
    return SettingsFile::write(store, {{key, on ? QStringLiteral("1") : QStringLiteral("0")}}, error);
}

bool hasUserSwitch(const QString &key)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    // The lookup runs inside group Client, so the key checked is Client/key.
    return store.contains(key);
}

} // namespace SettingsWriter
