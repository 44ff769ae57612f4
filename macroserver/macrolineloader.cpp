/*
 * Turns rows of the macro tables into MacroLineRecord values. load opens the database read-only in
 * a scoped block, reads the rows, checks their count and converts each row through lineFromTable,
 * which can fail on a value that does not fit. Every failure passes through fail, which wraps the
 * reason with the macro name and the path and empties *lines, so a caller never gets part of a
 * macro.
 */
#include "macrolineloader.h"

#include "numbertext.h"
#include "sqlitedatabase.h"

#include <cmath>
#include <limits>

namespace {

bool fitsInt32(double value)
{
    // NaN and infinities fail as well as values outside qint32; the test is made on the double,
    // before any cast.
    return std::isfinite(value) && value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

} // namespace

namespace MacroLineLoader {

bool lineFromTable(const MacroTables::Line &row, MacroLineRecord *line, QString *error)
{
    MacroLineRecord result;
    // The first non-empty packet in the order Corvessa, custom code, light box wins; any others on
    // the row are dropped.
    for (const QString *packet : {&row.corvessaRS232, &row.customCodeRS232, &row.prismelRS232}) {
        if (!packet->isEmpty()) {
            // One character per byte value.
            result.RS232String = packet->toLatin1();
            break;
        }
    }
    // Seconds become milliseconds before the range test, so 1.5 s becomes 1500 ms.
    const double delayMs = NumberText::roundHalfEven(row.delaySeconds * 1000);
    if (!fitsInt32(delayMs)) {
        *error = QStringLiteral("its delay of %1 seconds cannot be waited").arg(row.delaySeconds);
        return false;
    }
    result.DelayMs = qint32(delayMs);
    result.RollCall = row.rollCall;
    result.WAVFile = row.wavFile;
    result.SubMacro = row.subMacro;
    result.CancelMacro = row.cancelMacro;
    result.EmailName = row.emailName;
    result.DisableMacro = row.disableMacro;
    result.EnableMacro = row.enableMacro;
    if (!fitsInt32(double(row.treeViewId))) {
        *error = QStringLiteral("its plan-view node %1 is no 32-bit number").arg(row.treeViewId);
        return false;
    }
    result.TreeView_ID = qint32(row.treeViewId);
    *line = result;
    return true;
}

bool load(const QString &ThePath, const QString &macroname, MacroLines *lines, QString *error)
{
    lines->clear();
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("The lines of macro \"%1\" could not be read from %2: %3")
                     .arg(macroname, ThePath, why);
        lines->clear();
        return false;
    };
    QList<MacroTables::Line> rows;
    QString why;
    {
        // A connection of this thread's own, closed before the lines run.
        const SqliteDatabase database(ThePath, SqliteDatabase::Mode::ReadOnly);
        if (!database.isOpen())
            return fail(database.errorText());
        if (!MacroTables::readLines(database.db(), macroname, &rows, &why))
            return fail(why);
    }
    // The count is checked before any conversion, so an oversized macro fails without converting a
    // row.
    if (rows.size() > MaxMacroLines)
        return fail(
            QStringLiteral("the macro has %1 lines, more than %2 lines").arg(rows.size()).arg(MaxMacroLines));
    lines->reserve(rows.size());
    for (const MacroTables::Line &row : std::as_const(rows)) {
        MacroLineRecord line;
        if (!lineFromTable(row, &line, &why))
            return fail(QStringLiteral("line %1: %2").arg(lines->size() + 1).arg(why));
        lines->append(line);
    }
    return true;
}

} // namespace MacroLineLoader
