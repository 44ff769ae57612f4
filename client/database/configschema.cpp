/*
 * Describes the configuration database as one SchemaDefinition value: its tables with their
 * columns and starting rows, its indexes and its relations. Small helpers in the anonymous
 * namespace each turn a name into a typed Column or a Table and mark what only the upgrade adds,
 * and build() assembles every group of tables from them. definition() runs build() once, on first
 * use, and hands every later caller the same object, which ConfigDatabase passes to SchemaUpgrade
 * and DatabaseTemplate. Nothing here opens or touches a database: the schema is plain data for
 * those classes to read.
 */
#include "configschema.h"

namespace {

using Column = SchemaDefinition::Column;
using Table = SchemaDefinition::Table;
using Type = SchemaDefinition::Type;

// Each helper below pairs a column name with one SchemaDefinition type; only number and yesNo also
// pass a default as text, and yesNo's is "0" unless a caller gives another, as Macros.Enabled does
// with "1".
Column key(const QString &name)
{
    // Key columns get no default; each table in build() that has a key lists it as its first
    // column.
    return {name, Type::Key};
}
Column number(const QString &name, const QString &defaultValue = {})
{
    return {name, Type::Long, defaultValue};
}
Column real(const QString &name)
{
    return {name, Type::Real};
}
Column yesNo(const QString &name, const QString &defaultValue = QStringLiteral("0"))
{
    return {name, Type::YesNo, defaultValue};
}
Column dateTime(const QString &name)
{
    return {name, Type::DateTime};
}
Column text(const QString &name)
{
    return {name, Type::Text};
}
Column name(const QString &name)
{
    return {name, Type::Name};
}

// A column that only the upgrade adds to a table of the blank template.
Column upgraded(Column column)
{
    // The Column arrives by value, so the flag is set on this copy only and the caller's column is
    // left as it was.
    column.addedByUpgrade = true;
    return column;
}

// A position among siblings that the upgrade numbers by the row's key wherever it is Null, so
// that rows from before the column existed keep their creation order.
Column sortOrder()
{
    // Used by Macros and TreeView, whose rows sit under a parent through MacroFolder_ID and
    // ChildOf; it is the last column of both.
    Column column = upgraded(number(QStringLiteral("SortOrder")));
    // Example: a Macros row with key 7 and a Null SortOrder is numbered 7, so older rows keep the
    // order their keys were handed out in.
    column.nullTakesKey = true;
    return column;
}

Table table(const QString &tableName, QList<Column> columns)
{
    // Only name and columns are set; templateRows, keepOneRow and addedByUpgrade keep Table's own
    // defaults until build() changes them for single tables.
    Table t;
    t.name = tableName;
    // The list is taken by value and moved in, so a braced list from build() is not copied a
    // second time.
    t.columns = std::move(columns);
    return t;
}

// A table that only the upgrade creates.
Table upgradedTable(const QString &tableName, QList<Column> columns)
{
    // Sets the flag after table() has filled the columns; ProjectName, ScheduleGroups,
    // ScheduleGroupDates, QUELT_Mapping and QUELT_Timeshift are the five tables made this way.
    Table t = table(tableName, std::move(columns));
    t.addedByUpgrade = true;
    return t;
}

QList<Column> configColumns()
{
    // Config has no key column and holds 40 columns: the 24 switches, then 16 settings, in the
    // order they are appended.
    QList<Column> columns;
    // The menu and macro-component switches hold a check box's value, 0 or 1.
    for (const char *switchName : {"areanames",
                                   "lightlevels",
                                   "events",
                                   "scheduler",
                                   "email",
                                   "customcode",
                                   "ddeability",
                                   "prismel",
                                   "rollcall",
                                   "macros",
                                   "directcontrol",
                                   "plan",
                                   "monitor",
                                   "sensorlog",
                                   "macrosrunning",
                                   "macrocorvessa",
                                   "macrowavfiles",
                                   "macroemail",
                                   "macrorunmacros",
                                   "macrocancelmacros",
                                   "macrocustomcodes",
                                   "macroprismel",
                                   "macrorollcall",
                                   "macrocorvessachannels"})
        columns << number(QString::fromLatin1(switchName));
    // The six yesNo columns here default to "0" in the schema; the template row still sets four of
    // them to 1 (enablemonitorlog, enablesensorlog and both UserCan columns) and leaves
    // enableenergyusage and DoNotallowShutDown at 0.
    columns << number(QStringLiteral("buttonversion")) << number(QStringLiteral("editbuttons"))
            << yesNo(QStringLiteral("enablemonitorlog")) << number(QStringLiteral("MonitorLogMaxRecords"))
            << number(QStringLiteral("LoadFromMonitorLog")) << yesNo(QStringLiteral("enablesensorlog"))
            << number(QStringLiteral("SensorLogMaxRecords")) << real(QStringLiteral("Latitude"))
            << real(QStringLiteral("Longitude")) << real(QStringLiteral("Timezone"))
            << yesNo(QStringLiteral("UserCanSaveLightingPresets"))
            << yesNo(QStringLiteral("UserCanSeekchannels")) << yesNo(QStringLiteral("enableenergyusage"))
            << number(QStringLiteral("releaserate")) << yesNo(QStringLiteral("DoNotallowShutDown"))
            << number(QStringLiteral("DayLightSaving"));
    return columns;
}

// The settings a new site starts with; the configuration dialog changes them.
QVariantMap configDefaults(const QList<Column> &columns)
{
    QVariantMap row;
    // Every column first gets 1 whatever its type, so any column not named below starts at 1: all
    // 24 switches, editbuttons, the two log switches and both UserCan columns, 29 of the 40.
    for (const Column &c : columns)
        row.insert(c.name, 1); // every menu item and macro component offered, logging on
    // operator[] replaces the 1 under an existing key; a key spelt differently from its column,
    // even only in case, would add an extra entry instead, since QVariantMap keys compare
    // case-sensitively.
    row[QStringLiteral("buttonversion")] = 8;
    row[QStringLiteral("MonitorLogMaxRecords")] = 100000;
    row[QStringLiteral("LoadFromMonitorLog")] = 500;
    row[QStringLiteral("SensorLogMaxRecords")] = 100000;
    row[QStringLiteral("Latitude")] = -31.8;    // 31.8 South
    row[QStringLiteral("Longitude")] = -115.95; // 115.95 East
    row[QStringLiteral("Timezone")] = 8;
    // These overrides only take effect because they run after the loop; enableenergyusage,
    // DoNotallowShutDown and DayLightSaving end at 0 rather than 1.
    row[QStringLiteral("enableenergyusage")] = 0;
    row[QStringLiteral("releaserate")] = 80;
    row[QStringLiteral("DoNotallowShutDown")] = 0;
    row[QStringLiteral("DayLightSaving")] = 0;
    return row;
}

QList<Column> schedulerColumns()
{
    // Scheduler holds 37 columns: the 13 listed here, the seven weekday flags, then 17 more, of
    // which the last four only the upgrade adds.
    QList<Column> columns{key(QStringLiteral("Scheduler_ID")),
                          number(QStringLiteral("Macro_ID")),
                          dateTime(QStringLiteral("StartDate")),
                          text(QStringLiteral("StartTime")),
                          text(QStringLiteral("Hours")),
                          yesNo(QStringLiteral("Before")),
                          yesNo(QStringLiteral("Sunset")),
                          yesNo(QStringLiteral("RecurringDaily")),
                          number(QStringLiteral("D1_EveryXdays")),
                          yesNo(QStringLiteral("D2_EveryWeekDay")),
                          yesNo(QStringLiteral("D3_EveryWeekEndDay")),
                          yesNo(QStringLiteral("RecurringWeekly")),
                          number(QStringLiteral("W_EveryXweeks"))};
    // The weekday flags go after W_EveryXweeks and before RecurringMonthly, keeping the weekly
    // columns together in the table's column order.
    for (const char *day : {"W_Mon", "W_Tues", "W_Wed", "W_Thurs", "W_Fri", "W_Sat", "W_Sun"})
        columns << yesNo(QString::fromLatin1(day));
    // ExceptionsGroup_ID is the child column of ExceptionsRelation in build(); it and GroupDate,
    // Group_ID and TheDateThisScheduleWasAdded exist only once the upgrade has run.
    columns << yesNo(QStringLiteral("RecurringMonthly")) << number(QStringLiteral("M1_EveryWhatDay"))
            << number(QStringLiteral("M1_OfEveryXmonths")) << text(QStringLiteral("M2_TheWhatDay"))
            << text(QStringLiteral("M2_OfEveryWhatDay")) << number(QStringLiteral("M2_OfEveryXmonths"))
            << yesNo(QStringLiteral("RecurringYearly")) << number(QStringLiteral("Y1_EveryWhatDay"))
            << text(QStringLiteral("Y1_OfEveryNameofMonth"))
            << text(QStringLiteral("Y2_TheFirstSecondThirdFourthLast"))
            << text(QStringLiteral("Y2_DayOfWeek")) << text(QStringLiteral("Y2_OfEveryNameofMonth"))
            << yesNo(QStringLiteral("Disabled")) << upgraded(number(QStringLiteral("ExceptionsGroup_ID")))
            << upgraded(yesNo(QStringLiteral("GroupDate"))) << upgraded(number(QStringLiteral("Group_ID")))
            << upgraded(dateTime(QStringLiteral("TheDateThisScheduleWasAdded")));
    return columns;
}

// Turns pairs of Latin-1 column names and values into one template row; a name given twice keeps
// the later value, since QMap::insert replaces an existing key.
QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[column, value] : values)
        map.insert(QString::fromLatin1(column), value);
    return map;
}

SchemaDefinition build()
{
    // Beyond names and columns only three things vary per table: templateRows, given to Config,
    // Comms, DeviceTypes, SensorInterval and QUELT_Timeshift; keepOneRow, set on all of these but
    // Config and DeviceTypes; and addedByUpgrade, from upgradedTable.
    SchemaDefinition s;

    // Settings
    Table config = table(QStringLiteral("Config"), configColumns());
    // The row is built from config.columns, the same list the table holds, so it carries a value
    // for each of the 40 columns.
    config.templateRows << configDefaults(config.columns);
    s.tables << config;

    Table comms = table(QStringLiteral("Comms"),
                        {yesNo(QStringLiteral("useTCP")), number(QStringLiteral("comport")),
                         text(QStringLiteral("hostname")), text(QStringLiteral("secondaryhostname")),
                         yesNo(QStringLiteral("USB")), number(QStringLiteral("usbdelay")),
                         text(QStringLiteral("baud1")), text(QStringLiteral("databits1")),
                         text(QStringLiteral("parity1")), text(QStringLiteral("stopbits1")),
                         yesNo(QStringLiteral("comport1")), yesNo(QStringLiteral("comport2")),
                         yesNo(QStringLiteral("comport3")), yesNo(QStringLiteral("comport4"))});
    // One value for each of the 14 Comms columns; the serial settings are given as text to match
    // their text columns, while comport and usbdelay are plain numbers.
    comms.templateRows << row({{"useTCP", 0},
                               {"comport", 1},
                               {"hostname", QStringLiteral("")},
                               {"secondaryhostname", QStringLiteral("")},
                               {"USB", 0},
                               {"usbdelay", 25},
                               {"baud1", QStringLiteral("9600")},
                               {"databits1", QStringLiteral("8")},
                               {"parity1", QStringLiteral("none")},
                               {"stopbits1", QStringLiteral("1")},
                               {"comport1", 0},
                               {"comport2", 0},
                               {"comport3", 0},
                               {"comport4", 0}});
    comms.keepOneRow = true;
    s.tables << comms;

    // Password and VersionHistory have no key column; ProjectName exists only once the upgrade has
    // made it.
    s.tables << table(QStringLiteral("Password"), {text(QStringLiteral("Password"))})
             << upgradedTable(QStringLiteral("ProjectName"),
                              {key(QStringLiteral("ProjectName_ID")), text(QStringLiteral("ProjectName"))})
             << table(QStringLiteral("VersionHistory"),
                      {text(QStringLiteral("Version")), dateTime(QStringLiteral("Date"))});

    // Names, custom codes, triggers and buttons
    s.tables << table(QStringLiteral("AreaNames"),
                      {key(QStringLiteral("Area_ID")), number(QStringLiteral("Area")),
                       name(QStringLiteral("AreaName"))})
             << table(QStringLiteral("PresetNames"),
                      {key(QStringLiteral("Preset_ID")), number(QStringLiteral("Preset")),
                       number(QStringLiteral("Area")), name(QStringLiteral("PresetName"))})
             << table(QStringLiteral("AreaChannels"),
                      {key(QStringLiteral("AreaChannels_ID")), number(QStringLiteral("Area")),
                       number(QStringLiteral("Channel")), name(QStringLiteral("Channelname"))})
             << table(QStringLiteral("CustomCodes"),
                      {key(QStringLiteral("CustomCode_ID")), name(QStringLiteral("CustomCodeName")),
                       text(QStringLiteral("CustomCode")), text(QStringLiteral("CustomCodeRS232"))})
             << table(QStringLiteral("Events"),
                      {name(QStringLiteral("EventName")), number(QStringLiteral("Area")),
                       number(QStringLiteral("Preset")), number(QStringLiteral("Macro_ID")),
                       number(QStringLiteral("CustomCode_ID"))})
             << table(QStringLiteral("Buttons"),
                      {key(QStringLiteral("Button_ID")), number(QStringLiteral("ButtonIndex")),
                       yesNo(QStringLiteral("Invisible")), text(QStringLiteral("Buttonlabel")),
                       number(QStringLiteral("Macro_ID"))})
             << table(QStringLiteral("ButtonMultiState"),
                      {key(QStringLiteral("ButtonMultiState_ID")), number(QStringLiteral("ButtonIndex")),
                       number(QStringLiteral("Area")), number(QStringLiteral("Preset")),
                       number(QStringLiteral("CustomCode_ID")), text(QStringLiteral("ButtonLabel")),
                       number(QStringLiteral("Colour")), number(QStringLiteral("Macro_ID"))});

    // Macros
    s.tables << table(QStringLiteral("Macros"),
                      {key(QStringLiteral("Macro_ID")), name(QStringLiteral("Macro")),
                       yesNo(QStringLiteral("Enabled"), QStringLiteral("1")),
                       text(QStringLiteral("Description")),
                       number(QStringLiteral("MacroFolder_ID"), QStringLiteral("0")), sortOrder()})
             << table(QStringLiteral("MacroFolders"),
                      {key(QStringLiteral("MacroFolder_ID")), name(QStringLiteral("MacroFolder")),
                       text(QStringLiteral("Description")),
                       number(QStringLiteral("Parent_ID"), QStringLiteral("0"))})
             << table(QStringLiteral("MacrosDetails"),
                      {key(QStringLiteral("MacroDetails_ID")), number(QStringLiteral("Macro_ID")),
                       number(QStringLiteral("Corvessa_ID")), number(QStringLiteral("WAVfile_ID")),
                       number(QStringLiteral("Email_ID")), number(QStringLiteral("CustomCode_ID")),
                       number(QStringLiteral("PrismelChannelLevel_ID")), name(QStringLiteral("SubMacro")),
                       name(QStringLiteral("CancelMacro")), name(QStringLiteral("EnableMacro")),
                       name(QStringLiteral("DisableMacro")), name(QStringLiteral("Rollcall")),
                       real(QStringLiteral("Delay")), number(QStringLiteral("TreeView_ID")),
                       text(QStringLiteral("Description"))})
             << table(QStringLiteral("Corvessa"),
                      {key(QStringLiteral("Corvessa_ID")), number(QStringLiteral("Area")),
                       number(QStringLiteral("Preset")), real(QStringLiteral("Fade")),
                       number(QStringLiteral("Channel")), real(QStringLiteral("Level")),
                       text(QStringLiteral("CorvessaRS232"))})
             << table(QStringLiteral("WAVfiles"),
                      {key(QStringLiteral("WAVfile_ID")), text(QStringLiteral("WAVFile"))})
             << table(QStringLiteral("Emails"),
                      {key(QStringLiteral("Email_ID")), name(QStringLiteral("EmailName")),
                       text(QStringLiteral("Receipients")), text(QStringLiteral("Subject")),
                       text(QStringLiteral("Message"))})
             << table(QStringLiteral("PrismelLightBox"),
                      {key(QStringLiteral("PrismelLightBox_ID")), number(QStringLiteral("PrismelBoxNumber")),
                       number(QStringLiteral("Area")), number(QStringLiteral("Channel")),
                       text(QStringLiteral("ChannelDesc"))})
             << table(QStringLiteral("PrismelChannelLevels"),
                      {key(QStringLiteral("PrismelChannelLevel_ID")),
                       number(QStringLiteral("PrismelLightBox_ID")), number(QStringLiteral("ChannelLevel")),
                       text(QStringLiteral("ChannelLevelDesc")), text(QStringLiteral("PrismelRS232"))});

    // Scheduling
    Column groupName = name(QStringLiteral("ScheduleGroup"));
    // Built apart so that required can be set, which no helper does; it is the only column marked
    // required, and the ScheduleGroup index below covers it.
    groupName.required = true;
    // ScheduleGroups and ScheduleGroupDates come only from the upgrade;
    // ScheduleGroupDates.ScheduleGroup_ID defaults to "0" and is the child column of
    // GroupDatesToGroups.
    s.tables << table(QStringLiteral("Scheduler"), schedulerColumns())
             << table(QStringLiteral("ScheduleWorkspace"),
                      {number(QStringLiteral("Scheduler_ID")), dateTime(QStringLiteral("StartDateTime")),
                       name(QStringLiteral("Macro"))})
             << upgradedTable(QStringLiteral("ScheduleGroups"),
                              {key(QStringLiteral("ScheduleGroup_ID")), groupName})
             << upgradedTable(QStringLiteral("ScheduleGroupDates"),
                              {key(QStringLiteral("ScheduleGroupDates_ID")),
                               number(QStringLiteral("ScheduleGroup_ID"), QStringLiteral("0")),
                               dateTime(QStringLiteral("ScheduleGroupDate"))})
             << table(QStringLiteral("Schedules"), {dateTime(QStringLiteral("SpecificDate"))});

    // Plan view
    s.tables << table(QStringLiteral("TreeView"),
                      {key(QStringLiteral("TreeView_ID")), name(QStringLiteral("Label")),
                       number(QStringLiteral("ChildOf"), QStringLiteral("0")), real(QStringLiteral("Left")),
                       real(QStringLiteral("Width")), real(QStringLiteral("Top")),
                       real(QStringLiteral("Height")), text(QStringLiteral("WMFFile")),
                       number(QStringLiteral("iconsize")), sortOrder()})
             << table(QStringLiteral("WMFFiles"),
                      {key(QStringLiteral("WMFFile_ID")), text(QStringLiteral("WMFFile"))})
             << table(QStringLiteral("PlanIndicators"),
                      {key(QStringLiteral("PlanIndicator_ID")), number(QStringLiteral("WMFFile_ID")),
                       number(QStringLiteral("Index")), real(QStringLiteral("IndicatorLEFT")),
                       real(QStringLiteral("IndicatorTOP")), number(QStringLiteral("Area"))})
             << table(QStringLiteral("PlanAreaColours"),
                      {key(QStringLiteral("PlanAreaColour_ID")), number(QStringLiteral("WMFFile_ID")),
                       number(QStringLiteral("Area")),
                       number(QStringLiteral("DefaultColour"), QStringLiteral("0"))})
             << table(QStringLiteral("PlanPresetColours"),
                      {number(QStringLiteral("PlanAreaColour_ID")), number(QStringLiteral("Preset")),
                       number(QStringLiteral("Colour")), text(QStringLiteral("Icon"))})
             << table(QStringLiteral("PlanIndicatorChannels"),
                      {number(QStringLiteral("PlanIndicator_ID")), number(QStringLiteral("Channel")),
                       yesNo(QStringLiteral("Switching"))});

    // Devices, sensors, lamps and room booking
    Table deviceTypes = table(QStringLiteral("DeviceTypes"),
                              {key(QStringLiteral("Device_ID")), name(QStringLiteral("Device")),
                               text(QStringLiteral("DeviceOpCode"))});
    // Device codes the roll call asks for their version; a site adds its own device types.
    for (const auto &[device, code] :
         {std::pair{"Dimmer", "10"}, {"Relay Module", "20"}, {"Wall Panel", "30"}, {"Light Sensor", "A5"}})
        deviceTypes.templateRows << row(
            {{"Device", QString::fromLatin1(device)}, {"DeviceOpCode", QString::fromLatin1(code)}});
    // A single-column table with one template row of 0, marked keepOneRow like Comms.
    Table sensorInterval =
        table(QStringLiteral("SensorInterval"), {number(QStringLiteral("SensorInterval"))});
    sensorInterval.templateRows << row({{"SensorInterval", 0}});
    sensorInterval.keepOneRow = true;
    // QUELT_Timeshift is made only by the upgrade yet still gets a template row; that row's zeros
    // equal the "0" defaults of its two columns.
    Table timeshift = upgradedTable(QStringLiteral("QUELT_Timeshift"),
                                    {key(QStringLiteral("QUELT_Timeshift_ID")),
                                     number(QStringLiteral("MinutesBefore"), QStringLiteral("0")),
                                     number(QStringLiteral("MinutesAfter"), QStringLiteral("0"))});
    timeshift.templateRows << row({{"MinutesBefore", 0}, {"MinutesAfter", 0}});
    timeshift.keepOneRow = true;

    // deviceTypes, sensorInterval and timeshift are appended at their places in this list; the
    // four DeviceTypes template rows give Device and DeviceOpCode only and no Device_ID.
    s.tables << table(QStringLiteral("RollCall"),
                      {name(QStringLiteral("RollCallName")), number(QStringLiteral("Device_ID")),
                       number(QStringLiteral("Boxnumber"))})
             << table(QStringLiteral("RollcallActions"),
                      {name(QStringLiteral("RollCall")), text(QStringLiteral("emailRecipients")),
                       name(QStringLiteral("MacrotoRun"))})
             << table(QStringLiteral("DevicesInstalled"),
                      {number(QStringLiteral("BoxNumber")), text(QStringLiteral("Description")),
                       number(QStringLiteral("Device_ID"))})
             << deviceTypes
             << table(QStringLiteral("Sensors"),
                      {number(QStringLiteral("SensorBoxNum")), text(QStringLiteral("SensorDesc")),
                       real(QStringLiteral("Calibration")), dateTime(QStringLiteral("Lastcalibrated")),
                       yesNo(QStringLiteral("LogthisSensor"))})
             << sensorInterval
             << table(QStringLiteral("LampFittings"),
                      {key(QStringLiteral("LampFitting_ID")), name(QStringLiteral("LampDescription")),
                       real(QStringLiteral("RatedWattage")), real(QStringLiteral("Losses"))})
             << table(QStringLiteral("LampFittingsonChannel"),
                      {number(QStringLiteral("Area")), number(QStringLiteral("Channel")),
                       number(QStringLiteral("Number")), number(QStringLiteral("LampFitting_ID"))})
             << table(QStringLiteral("LampProperties"),
                      {number(QStringLiteral("LampFitting_ID")), real(QStringLiteral("PowerPercentage")),
                       real(QStringLiteral("Load"))})
             << table(QStringLiteral("LampInterpolations"),
                      {key(QStringLiteral("LampInterpolations_ID")), number(QStringLiteral("Lampfitting_ID")),
                       real(QStringLiteral("InterpolatedPercentage")),
                       real(QStringLiteral("InterpolatedLevel"))})
             << upgradedTable(QStringLiteral("QUELT_Mapping"),
                              {key(QStringLiteral("QUELT_ID")), name(QStringLiteral("RoomNumber")),
                               number(QStringLiteral("Area")), number(QStringLiteral("ChanneltoFlash"))})
             << timeshift;

    // Names that must be unique, and the look-ups a running system makes most often.
    s.indexes << SchemaDefinition::Index{QStringLiteral("Macros_Macro"),
                                         QStringLiteral("Macros"),
                                         {QStringLiteral("Macro")},
                                         true,
                                         false}
              << SchemaDefinition::Index{QStringLiteral("MacroFolders_MacroFolder"),
                                         QStringLiteral("MacroFolders"),
                                         {QStringLiteral("MacroFolder")},
                                         true,
                                         false}
              << SchemaDefinition::Index{QStringLiteral("MacrosDetails_Macro_ID"),
                                         QStringLiteral("MacrosDetails"),
                                         {QStringLiteral("Macro_ID")},
                                         false,
                                         false}
              << SchemaDefinition::Index{QStringLiteral("DateInGroup"),
                                         QStringLiteral("ScheduleGroupDates"),
                                         {QStringLiteral("ScheduleGroup_ID"),
                                          QStringLiteral("ScheduleGroupDate")},
                                         true,
                                         true}
              << SchemaDefinition::Index{QStringLiteral("ScheduleGroup"),
                                         QStringLiteral("ScheduleGroups"),
                                         {QStringLiteral("ScheduleGroup")},
                                         true,
                                         true};

    // The fields after the five names are passed by position, so they must follow the member order
    // of SchemaDefinition::Relation; both relations start at ScheduleGroups.ScheduleGroup_ID, and
    // every table and column they name is one only the upgrade adds.
    s.relations << SchemaDefinition::Relation{QStringLiteral("GroupDatesToGroups"),
                                              QStringLiteral("ScheduleGroups"),
                                              QStringLiteral("ScheduleGroup_ID"),
                                              QStringLiteral("ScheduleGroupDates"),
                                              QStringLiteral("ScheduleGroup_ID"),
                                              true,
                                              true,
                                              true}
                << SchemaDefinition::Relation{QStringLiteral("ExceptionsRelation"),
                                              QStringLiteral("ScheduleGroups"),
                                              QStringLiteral("ScheduleGroup_ID"),
                                              QStringLiteral("Scheduler"),
                                              QStringLiteral("ExceptionsGroup_ID"),
                                              true,
                                              true,
                                              true};
    // s is returned by value; definition() keeps the only lasting copy.
    return s;
}

} // namespace

namespace ConfigSchema {

const SchemaDefinition &definition()
{
    // A function-local static is built on the first call only, and C++ makes that first build
    // happen once even across threads; every caller shares this one object for the rest of the
    // run.
    static const SchemaDefinition schema = build();
    return schema;
}

} // namespace ConfigSchema
