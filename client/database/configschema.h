#pragma once

#include "schemadefinition.h"

// Every table, column, index and relation of the configuration database master/vantorel.db.
namespace ConfigSchema {

const SchemaDefinition &definition();

// Shown when the upgrade finds the database held by another program.
inline const QString LockMessage = QStringLiteral(
    "The Database is currently locked and can not be editted. Someone, or some other application "
    "may have it open.");

} // namespace ConfigSchema
