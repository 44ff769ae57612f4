#pragma once

#include <QSqlDatabase>
#include <QString>
#include <array>

// The client's settings in force: the one row of Config, the project name and three switches
// of the per-user settings store. Loaded at start-up; the configuration dialog edits this
// object and every other part of the client reads it. Text-box settings are kept as the text
// the dialog shows, because their readers take the text's leading number.
class ClientSettings
{
public:
    // The menu switches and the macro-editor switches, each a 0/1 column of Config.
    enum class Switch {
        AreaNames,
        LightLevels,
        Events,
        Scheduler,
        Email,
        CustomCode,
        DdeAbility,
        Prismel,
        RollCall,
        Macros,
        DirectControl,
        Plan,
        Monitor,
        SensorLog,
        MacrosRunning,
        MacroCorvessa,
        MacroWavFiles,
        MacroEmail,
        MacroCustomCodes,
        MacroRunMacros,
        MacroCancelMacros,
        MacroPrismel,
        MacroRollCall,
        MacroCorvessaChannels,
        Count
    };
    static constexpr int SwitchCount = int(Switch::Count);
    // The Config column of a switch.
    static QString column(Switch s);

    bool isOn(Switch s) const { return m_switches[std::size_t(s)]; }
    void setOn(Switch s, bool on) { m_switches[std::size_t(s)] = on; }

    // Other options.
    int buttonVersion = 8; // 4, 8, 12, 18 or 24 main buttons
    bool editButtons = false;
    QString projectName;

    // Database logging.
    bool enableMonitorLog = true;
    QString maxMonitorLogRecords;
    QString loadFromMonitorLog; // monitor rows reloaded at start-up, as text
    bool enableSensorLog = true;
    QString maxSensorLogRecords;

    // Sunrise and sunset: magnitudes in the texts, the direction in the two words.
    QString latitude = QStringLiteral("31.8");
    QString northSouth = QStringLiteral("South");
    QString longitude = QStringLiteral("115.95");
    QString eastWest = QStringLiteral("East");
    QString timeZone = QStringLiteral("8");
    bool timeZoneFromSystem = false; // true once a row is loaded: the zone is the system's

    // Light levels and energy.
    bool userCanSaveLevels = true;
    bool userCanSeekChannels = true;
    bool enableEnergyUsage = false;

    // Comms and shutdown.
    QString releaseRate; // milliseconds as text; a stored 0 loads as "80"
    bool doNotAllowShutdown = false;

    // Network comms: the servers of table Comms and the local address their sockets bind to.
    bool useTCP = false;         // the bus through the servers, not a serial port of this PC
    QString primaryServerHost;   // Comms.hostname
    QString secondaryServerHost; // Comms.secondaryhostname ("" = none)
    QString localBindIP;         // VTTCPIPLocalIP of the per-user store ("" = any local address)

    // Per-user switches. A watchdog reboots the PC, so it is never on unless chosen.
    bool useWatchDog = false;
    bool lockPlanview = true;
    bool enableSms = false;

    // Reads Config, Comms and ProjectName. Without a Config row every setting keeps its initial
    // value. Returns false (and says why) when a table cannot be read.
    bool load(const QSqlDatabase &db, QString *error);
    // Reads EnableSMS, useWatchDog, LockPlanview and VTTCPIPLocalIP (organisation and application
    // "Vantorel", section "Client").
    void loadUserSwitches();

    // The number of monitor rows to reload: the leading number of loadFromMonitorLog.
    int monitorRowsReloaded() const;
    // The monitor logging switch as it stands.
    bool monitorLoggingOn() const { return enableMonitorLog; }

private:
    bool loadComms(const QSqlDatabase &db, QString *error);

    std::array<bool, SwitchCount> m_switches{};
};
