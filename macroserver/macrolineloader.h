#pragma once

#include "macrolinerecord.h"

#include <QString>
#include <QVariant>

class QSqlRecord;

// Reads the lines of one macro from the configuration database, read-only, on a connection of its
// own that is closed again before the lines run. The macro is found by its name, letter case
// ignored; the name is a bound parameter. The lines come in line order (ascending MacroDetails_ID).
namespace MacroLineLoader {

// Fills *lines; a name that matches no macro, or a macro without lines, gives no lines and true.
// Returns false with a sentence in *error when the database cannot be read, a value does not fit
// its field or the macro has more than MaxMacroLines lines.
bool load(const QString &ThePath, const QString &macroname, MacroLines *lines, QString *error);

// One row of the line query as a line. The packet is the first non-empty of CorvessaRS232,
// CustomCodeRS232 and PrismelRS232. Returns false with a sentence in *error for a delay or a plan-view
// node that is no number or does not fit 32 bits.
bool lineFromRecord(const QSqlRecord &record, MacroLineRecord *line, QString *error);

} // namespace MacroLineLoader
