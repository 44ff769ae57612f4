#pragma once

#include "macrolinerecord.h"
#include "macrotables.h"

#include <QString>

// Reads the lines of one macro from the configuration database, read-only, on a connection of its
// own that is closed again before the lines run. The macro is found by its name, letter case
// ignored; the name is a bound parameter. The lines come in line order (ascending MacroDetails_ID).
namespace MacroLineLoader {

// Fills *lines; a name that matches no macro, or a macro without lines, gives no lines and true.
// Returns false, no lines and a sentence in *error when the database cannot be read, a value does
// not fit its field or the macro has more than MaxMacroLines lines.
bool load(const QString &ThePath, const QString &macroname, MacroLines *lines, QString *error);

// One row of the macro tables as a line: the packet is the first non-empty of the Corvessa, the
// custom-code and the light-box packet; the delay in seconds becomes milliseconds rounded half to
// even. Returns false with a sentence in *error for a delay or plan-view node beyond 32 bits.
bool lineFromTable(const MacroTables::Line &row, MacroLineRecord *line, QString *error);

} // namespace MacroLineLoader
