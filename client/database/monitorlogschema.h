#pragma once

#include "schemadefinition.h"

// The monitor-log database master/monitorlog.db: one table, EventLog.
namespace MonitorLogSchema {

const SchemaDefinition &definition();

} // namespace MonitorLogSchema
