#pragma once

#include "serialsettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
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

    // The bus link: the one row of Comms. The port is a number (1 = the first port) or a device
    // path; the four serial texts are the words of the comms page ("9600", "none", "8", "1").
    bool useTcp = false;
    QString comPort = QStringLiteral("1");
    QString baud = QStringLiteral("9600");
    QString parity = QStringLiteral("none");
    QString dataBits = QStringLiteral("8");
    QString stopBits = QStringLiteral("1");
    bool usbAdapter = false;
    QString usbDelay = QStringLiteral("25"); // milliseconds as text
    QString primaryServerHost;
    QString secondaryServerHost;
    // The local address the server sockets bind to, VTTCPIPLocalIP of the per-user store
    // ("" = any local address).
    QString localBindIP;
    // Per-user values of this PC: the operator's device names for ports 1, 2, ...
    // ("SerialPortNames", comma-separated) and the writes of an unechoed packet before it is
    // given up ("MaxEchoWrites", default 10).
    QStringList serialPortNames;
    int maxEchoWrites = 10;

    // Per-user switches. A watchdog reboots the PC, so it is never on unless chosen.
    bool useWatchDog = false;
    bool lockPlanview = true;
    bool enableSms = false;

    // Reads Config and ProjectName. Without a Config row every setting keeps its initial value.
    // Returns false (and says why) when a table cannot be read.
    bool load(const QSqlDatabase &db, QString *error);
    // Reads EnableSMS, useWatchDog and LockPlanview (organisation and application "Vantorel",
    // section "Client"). A value that is not a switch keeps the default and leaves a warning in
    // userSwitchWarnings.
    void loadUserSwitches();
    QStringList userSwitchWarnings;
    // Reads the row of Comms and the three per-user comms values. Without a row the comms keep
    // their values. Returns false (and says why) when the table cannot be read.
    bool loadComms(const QSqlDatabase &db, QString *error);
    // What the serial link is opened with: the comms, the release rate and the echo limit.
    SerialSettings serialSettings() const;

    // The number of monitor rows to reload: the leading number of loadFromMonitorLog.
    int monitorRowsReloaded() const;
    // The monitor logging switch as it stands.
    bool monitorLoggingOn() const { return enableMonitorLog; }

private:
    std::array<bool, SwitchCount> m_switches{};
};
