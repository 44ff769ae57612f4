/*
 * Fills a ClientSettings from the database tables ProjectName, Config and Comms and from the
 * per-user settings store, mapping each column to a field through helpers that fix how a missing
 * (null) column reads: switches and Yes/No columns read false, unlessFalse columns read true,
 * numbers read as empty text. Columns are found by case-insensitive name, so an absent column is a
 * null value rather than an error. load, loadUserSwitches and loadComms are independent;
 * serialSettings and monitorRowsReloaded turn the stored texts into numbers afterwards.
 */
#include "clientsettings.h"

#include "settingsvalue.h"

#include "numbertext.h"

#include <QDateTime>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <cmath>

namespace {

// Indexed by Switch, so the order here must match the enum's order one for one.
const char *const SwitchColumns[ClientSettings::SwitchCount] = {
    "areanames", "lightlevels", "events",        "scheduler",       "email",           "customcode",
    "ddeability", "prismel",    "rollcall",      "macros",          "directcontrol",   "plan",
    "monitor",   "sensorlog",   "macrosrunning", "macrocorvessa",   "macrowavfiles",   "macroemail",
    "macrocustomcodes", "macrorunmacros", "macrocancelmacros", "macroprismel", "macrorollcall",
    "macrocorvessachannels"};

// Columns are matched without regard to case.
QVariant field(const QSqlRecord &record, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return record.value(i);
    }
    // A column that does not exist yields a null value, which each reader below turns into its own
    // default.
    return {};
}

// A 0/1 switch column read as a whole number; 1 ticks the box.
bool switchValue(const QVariant &v)
{
    return !v.isNull() && v.toInt() == 1;
}

// A Yes/No column: any non-zero value is true.
bool isTrue(const QVariant &v)
{
    return !v.isNull() && v.toDouble() != 0;
}

// A Yes/No column where only a stored false turns the setting off.
bool unlessFalse(const QVariant &v)
{
    return v.isNull() || v.toDouble() != 0;
}

QString numberText(const QVariant &v)
{
    if (v.isNull())
        return {};
    const double value = v.toDouble();
    // Fifteen significant digits with 'g' drop a trailing fraction: 80.0 gives "80" and 0.5 gives
    // "0.5".
    return QString::number(value, 'g', 15);
}

// Hours from UTC of the system's zone, as the scheduler takes it.
QString systemZoneHours()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The standard offset, so daylight saving never shifts it: an offset of 28800 seconds gives
    // "8", and 19800 gives "5.5".
    const double hours = zone.standardTimeOffset(QDateTime::currentDateTimeUtc()) / 3600.0;
    return QString::number(hours, 'g', 6);
}

bool userSwitch(const QSettings &store, const QString &key, bool absent, QStringList *warnings)
{
    QString warning;
    // The absent value is the default when the key is missing or unreadable; any warning is
    // collected for the caller to show.
    const bool on = SettingsValue::flag(store, key, absent, &warning);
    if (!warning.isEmpty())
        warnings->append(warning);
    return on;
}

} // namespace

QString ClientSettings::column(Switch s)
{
    return QString::fromLatin1(SwitchColumns[std::size_t(s)]);
}

bool ClientSettings::load(const QSqlDatabase &db, QString *error)
{
    QSqlQuery project(db);
    if (!project.exec(QStringLiteral("SELECT ProjectName FROM ProjectName"))) {
        *error = QStringLiteral("Cannot read the project name: ") + project.lastError().text();
        return false;
    }
    // Without a row the project name keeps its earlier value.
    if (project.next())
        projectName = project.value(0).toString();

    QSqlQuery config(db);
    if (!config.exec(QStringLiteral("SELECT * FROM Config"))) {
        *error = QStringLiteral("Cannot read the settings table Config: ") + config.lastError().text();
        return false;
    }
    // No Config row: success, with every other setting left as it was.
    if (!config.next())
        return true;
    const QSqlRecord row = config.record();

    for (int i = 0; i < SwitchCount; ++i)
        m_switches[std::size_t(i)] = switchValue(field(row, SwitchColumns[i]));

    const int buttons = field(row, "buttonversion").toInt();
    // Only 4, 12, 18 and 24 are taken; 8, 0, a missing column or any other value gives 8.
    buttonVersion = (buttons == 4 || buttons == 12 || buttons == 18 || buttons == 24) ? buttons : 8;
    editButtons = switchValue(field(row, "editbuttons"));

    enableMonitorLog = isTrue(field(row, "enablemonitorlog"));
    maxMonitorLogRecords = numberText(field(row, "MonitorLogMaxRecords"));
    loadFromMonitorLog = numberText(field(row, "LoadFromMonitorLog"));
    enableSensorLog = isTrue(field(row, "enablesensorlog"));
    maxSensorLogRecords = numberText(field(row, "SensorLogMaxRecords"));

    const double lat = field(row, "Latitude").toDouble();
    const double lon = field(row, "Longitude").toDouble();
    // The sign moves into the direction word: a longitude of -115.95 gives "115.95" and "East", a
    // latitude of 31.8 gives "31.8" and "North".
    latitude = QString::number(std::fabs(lat), 'g', 15);
    longitude = QString::number(std::fabs(lon), 'g', 15);
    northSouth = lat < 0 ? QStringLiteral("South") : QStringLiteral("North");
    eastWest = lon < 0 ? QStringLiteral("East") : QStringLiteral("West");
    timeZone = systemZoneHours();
    timeZoneFromSystem = true;

    userCanSaveLevels = unlessFalse(field(row, "UserCanSaveLightingPresets"));
    userCanSeekChannels = unlessFalse(field(row, "UserCanSeekchannels"));
    enableEnergyUsage = unlessFalse(field(row, "enableenergyusage"));

    releaseRate = numberText(field(row, "releaserate"));
    // A stored 0 gives the text "0", whose leading number is 0, so the rate falls back to 80
    // milliseconds.
    if (NumberText::leadingNumber(releaseRate) == 0)
        releaseRate = QStringLiteral("80");

    doNotAllowShutdown = isTrue(field(row, "DoNotallowShutDown"));
    return true;
}

void ClientSettings::loadUserSwitches()
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    // Cleared first, so only the warnings of the latest load remain.
    userSwitchWarnings.clear();
    enableSms = userSwitch(store, QStringLiteral("EnableSMS"), false, &userSwitchWarnings);
    useWatchDog = userSwitch(store, QStringLiteral("useWatchDog"), false, &userSwitchWarnings);
    lockPlanview = userSwitch(store, QStringLiteral("LockPlanview"), true, &userSwitchWarnings);
}

bool ClientSettings::loadComms(const QSqlDatabase &db, QString *error)
{
    QSettings store(QStringLiteral("Vantorel"), QStringLiteral("Vantorel"));
    store.beginGroup(QStringLiteral("Client"));
    // The per-user values are read before the table, so they take effect even when the Comms query
    // fails.
    serialPortNames = SettingsValue::list(store, QStringLiteral("SerialPortNames"));
    const int writes = NumberText::leadingInt(store.value(QStringLiteral("MaxEchoWrites")).toString());
    // Zero, a negative or unreadable value falls back to 10 writes.
    maxEchoWrites = writes >= 1 ? writes : 10;
    localBindIP = SettingsValue::text(store, QStringLiteral("VTTCPIPLocalIP"));

    QSqlQuery comms(db);
    if (!comms.exec(QStringLiteral("SELECT * FROM Comms"))) {
        *error = QStringLiteral("Cannot read the comms settings table Comms: ") + comms.lastError().text();
        return false;
    }
    if (!comms.next())
        return true;
    const QSqlRecord row = comms.record();
    useTcp = isTrue(field(row, "useTCP"));
    // A number as the comms page stores it, or a device path.
    const QVariant port = field(row, "comport");
    bool numeric = false;
    port.toString().toDouble(&numeric);
    // A numeric port is normalised ("1.0" gives "1"); anything else is kept as text with its
    // surrounding spaces cut, such as a device path.
    comPort = numeric ? numberText(port) : port.toString().trimmed();
    primaryServerHost = field(row, "hostname").toString();
    secondaryServerHost = field(row, "secondaryhostname").toString();
    baud = field(row, "baud1").toString();
    parity = field(row, "parity1").toString();
    dataBits = field(row, "databits1").toString();
    stopBits = field(row, "stopbits1").toString();
    usbAdapter = isTrue(field(row, "USB"));
    usbDelay = numberText(field(row, "usbdelay"));
    return true;
}

SerialSettings ClientSettings::serialSettings() const
{
    SerialSettings s;
    s.comPort = comPort;
    s.portNames = serialPortNames;
    s.baud = baud;
    s.parity = parity;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.usbAdapter = usbAdapter;
    // The delay and release-rate texts become whole milliseconds through their leading numbers
    // here, when the link is opened.
    s.usbDelayMs = NumberText::leadingInt(usbDelay);
    s.releaseRateMs = NumberText::leadingInt(releaseRate);
    s.maxEchoWrites = maxEchoWrites;
    return s;
}

int ClientSettings::monitorRowsReloaded() const
{
    // Text without a leading number yields whatever leadingInt returns for it.
    return NumberText::leadingInt(loadFromMonitorLog);
}
