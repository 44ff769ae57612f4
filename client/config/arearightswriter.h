#pragma once

#include <QList>
#include <QString>

// Writes the areas this PC may not send to into table DoNotSendArea of the area-rights file
// winrights.db. The file is opened for each write and closed after it, and never created: without
// it nothing can be barred.
namespace AreaRightsWriter {

// Allowed: removes every row of each area; barred: adds one row per area. One transaction for
// the whole list. Returns false (and why) when the file is missing or cannot be written; then
// nothing has changed.
bool setAllowed(const QList<int> &areas, bool allowed, QString *error);

} // namespace AreaRightsWriter
