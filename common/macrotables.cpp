/*
 * Reads Macros and MacrosDetails, with the tables a detail row refers to, using prepared
 * statements bound to a macro name. Each query clears the caller's error text first and sets it
 * only when the query fails. That way an empty result with an empty error means "not found", not
 * "failed". packetText converts each packet column so that text and blob storage read alike.
 */
#include "macrotables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void setError(QString *error, const QString &text)
{
    // The error pointer is optional; a null pointer drops the message.
    if (error)
        *error = text;
}

} // namespace

std::optional<MacroTables::Macro> MacroTables::findMacro(const QSqlDatabase &db, const QString &name,
                                                         QString *error)
{
    setError(error, QString());
    QSqlQuery query(db);
    // The rows are read once from start to end, so the query does not need to keep them for
    // scrolling back.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Macro_ID, Macro, Enabled FROM Macros WHERE Macro = ?"));
    query.addBindValue(name);
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return std::nullopt;
    }
    // With no matching row, the result is empty and the error is still clear. If several rows
    // match, only the first one the database returns is used, since the query has no ORDER BY.
    if (!query.next())
        return std::nullopt;
    Macro macro;
    macro.id = query.value(0).toLongLong();
    macro.name = query.value(1).toString();
    // Reading Enabled as a number makes any non-zero value count as enabled, while Null reads as 0
    // and gives false.
    macro.enabled = query.value(2).toLongLong() != 0;
    return macro;
}

bool MacroTables::readLines(const QSqlDatabase &db, const QString &macroName, QList<Line> *lines,
                            QString *error)
{
    setError(error, QString());
    // The list is cleared up front, so after a failure the caller never holds lines from an
    // earlier call.
    lines->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The INNER JOIN keeps only lines of the named macro. The LEFT JOINs keep a line whose
    // reference names no row, and those Null columns become empty texts through packetText.
    query.prepare(QStringLiteral(
        "SELECT MacrosDetails.MacroDetails_ID, Corvessa.CorvessaRS232, CustomCodes.CustomCodeRS232,"
        " PrismelChannelLevels.PrismelRS232, MacrosDetails.Delay, MacrosDetails.Rollcall,"
        " WAVfiles.WAVFile, MacrosDetails.SubMacro, MacrosDetails.CancelMacro, Emails.EmailName,"
        " MacrosDetails.DisableMacro, MacrosDetails.EnableMacro, MacrosDetails.TreeView_ID"
        " FROM MacrosDetails"
        " INNER JOIN Macros ON Macros.Macro_ID = MacrosDetails.Macro_ID"
        " LEFT JOIN Corvessa ON Corvessa.Corvessa_ID = MacrosDetails.Corvessa_ID"
        " LEFT JOIN CustomCodes ON CustomCodes.CustomCode_ID = MacrosDetails.CustomCode_ID"
        " LEFT JOIN PrismelChannelLevels"
        "   ON PrismelChannelLevels.PrismelChannelLevel_ID = MacrosDetails.PrismelChannelLevel_ID"
        " LEFT JOIN WAVfiles ON WAVfiles.WAVfile_ID = MacrosDetails.WAVfile_ID"
        " LEFT JOIN Emails ON Emails.Email_ID = MacrosDetails.Email_ID"
        " WHERE Macros.Macro = ?"
        " ORDER BY MacrosDetails.MacroDetails_ID"));
    query.addBindValue(macroName);
    if (!query.exec()) {
        setError(error, query.lastError().text());
        return false;
    }
    while (query.next()) {
        Line line;
        // Values are read by position, so this order must follow the column order of the SELECT
        // above.
        line.macroDetailsId = query.value(0).toLongLong();
        line.corvessaRS232 = packetText(query.value(1));
        line.customCodeRS232 = packetText(query.value(2));
        line.prismelRS232 = packetText(query.value(3));
        line.delaySeconds = query.value(4).toDouble();
        line.rollCall = query.value(5).toString();
        line.wavFile = query.value(6).toString();
        line.subMacro = query.value(7).toString();
        line.cancelMacro = query.value(8).toString();
        line.emailName = query.value(9).toString();
        line.disableMacro = query.value(10).toString();
        line.enableMacro = query.value(11).toString();
        line.treeViewId = query.value(12).toLongLong();
        lines->append(line);
    }
    // A failure while fetching shows up only after next() returns false. In that case the partly
    // filled list is discarded so no incomplete macro is returned.
    if (query.lastError().isValid()) {
        setError(error, query.lastError().text());
        lines->clear();
        return false;
    }
    return true;
}

QString MacroTables::packetText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Each blob byte becomes one character through Latin-1, so byte 0xC8 reads as U+00C8, matching
    // the one-character-per-byte form of text columns.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}
