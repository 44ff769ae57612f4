/*
 * Builds the monitor-log schema once, as a function-local static, and returns that same instance
 * on every call. The schema is one EventLog table with a key and twelve data columns, plus a
 * non-unique index on TimeDateStamp.
 */
#include "monitorlogschema.h"

namespace MonitorLogSchema {

const SchemaDefinition &definition()
{
    using Type = SchemaDefinition::Type;
    static const SchemaDefinition schema = [] {
        SchemaDefinition s;
        SchemaDefinition::Table eventLog;
        eventLog.name = QStringLiteral("EventLog");
        eventLog.columns = {
            {QStringLiteral("ID"), Type::Key},           {QStringLiteral("Origin"), Type::Text},
            {QStringLiteral("Hexstring"), Type::Text},   {QStringLiteral("TimeDateStamp"), Type::DateTime},
            {QStringLiteral("Macro"), Type::Text},       {QStringLiteral("Comments"), Type::Text},
            {QStringLiteral("Area"), Type::Long},        {QStringLiteral("Preset"), Type::Long},
            {QStringLiteral("AreaName"), Type::Text},    {QStringLiteral("PresetName"), Type::Text},
            {QStringLiteral("Channel"), Type::Long},     {QStringLiteral("ChannelName"), Type::Text},
            {QStringLiteral("ChannelLevel"), Type::Long}};
        // Neither the table nor the index is marked addedByUpgrade, so the blank template and the
        // upgrade both create them.
        s.tables << eventLog;
        // The energy report selects rows by a range of TimeDateStamp.
        s.indexes << SchemaDefinition::Index{QStringLiteral("EventLog_TimeDateStamp"),
                                             QStringLiteral("EventLog"),
                                             {QStringLiteral("TimeDateStamp")},
                                             false,
                                             false};
        return s;
    }();
    return schema;
}

} // namespace MonitorLogSchema
