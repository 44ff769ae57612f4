#include "macrolineloader.h"

#include "numbertext.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

const QString LineQuery = QStringLiteral(
    "SELECT Corvessa.CorvessaRS232, CustomCodes.CustomCodeRS232, PrismelChannelLevels.PrismelRS232,"
    " MacrosDetails.Delay, MacrosDetails.RollCall, WAVfiles.WAVFile, MacrosDetails.SubMacro,"
    " MacrosDetails.CancelMacro, Emails.EmailName, MacrosDetails.DisableMacro, MacrosDetails.EnableMacro,"
    " MacrosDetails.TreeView_ID"
    " FROM Macros INNER JOIN MacrosDetails ON Macros.Macro_ID = MacrosDetails.Macro_ID"
    " LEFT JOIN Corvessa ON Corvessa.Corvessa_ID = MacrosDetails.Corvessa_ID"
    " LEFT JOIN CustomCodes ON CustomCodes.CustomCode_ID = MacrosDetails.CustomCode_ID"
    " LEFT JOIN PrismelChannelLevels"
    " ON PrismelChannelLevels.PrismelChannelLevel_ID = MacrosDetails.PrismelChannelLevel_ID"
    " LEFT JOIN WAVfiles ON WAVfiles.WAVfile_ID = MacrosDetails.WAVfile_ID"
    " LEFT JOIN Emails ON Emails.Email_ID = MacrosDetails.Email_ID"
    " WHERE Macros.Macro = :macroname COLLATE NOCASE"
    " ORDER BY MacrosDetails.MacroDetails_ID");

// The bytes of a packet column: stored as bytes, or as text of one character per byte.
QByteArray packetBytes(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toLatin1();
}

// A number column (seconds, a node id): Null and empty text read 0.
bool numberValue(const QVariant &value, double *number)
{
    if (value.isNull() || value.toString().trimmed().isEmpty()) {
        *number = 0;
        return true;
    }
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && std::isfinite(*number);
}

bool fitsInt32(double value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

QString text(const QSqlRecord &record, const char *column)
{
    const QVariant value = record.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

namespace MacroLineLoader {

bool lineFromRecord(const QSqlRecord &record, MacroLineRecord *line, QString *error)
{
    MacroLineRecord result;
    for (const char *column : {"CorvessaRS232", "CustomCodeRS232", "PrismelRS232"}) {
        result.RS232String = packetBytes(record.value(QLatin1String(column)));
        if (!result.RS232String.isEmpty())
            break;
    }
    double seconds = 0;
    const QVariant delay = record.value(QStringLiteral("Delay"));
    if (!numberValue(delay, &seconds) || !fitsInt32(NumberText::roundHalfEven(seconds * 1000))) {
        *error = QStringLiteral("its delay \"%1\" is no number of seconds that can be waited").arg(delay.toString());
        return false;
    }
    result.DelayMs = qint32(NumberText::roundHalfEven(seconds * 1000));
    result.RollCall = text(record, "RollCall");
    result.WAVFile = text(record, "WAVFile");
    result.SubMacro = text(record, "SubMacro");
    result.CancelMacro = text(record, "CancelMacro");
    result.EmailName = text(record, "EmailName");
    result.DisableMacro = text(record, "DisableMacro");
    result.EnableMacro = text(record, "EnableMacro");
    double node = 0;
    const QVariant treeView = record.value(QStringLiteral("TreeView_ID"));
    if (!numberValue(treeView, &node) || !fitsInt32(NumberText::roundHalfEven(node))) {
        *error = QStringLiteral("its plan-view node \"%1\" is no 32-bit number").arg(treeView.toString());
        return false;
    }
    result.TreeView_ID = qint32(NumberText::roundHalfEven(node));
    *line = result;
    return true;
}

bool load(const QString &ThePath, const QString &macroname, MacroLines *lines, QString *error)
{
    lines->clear();
    // One connection per load, on the loading thread, closed before the lines run.
    const QString connection = QStringLiteral("taskloom-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(ThePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        auto fail = [&](const QString &why) {
            *error = QStringLiteral("The lines of macro \"%1\" could not be read from %2: %3")
                         .arg(macroname, ThePath, why);
            lines->clear();
            ok = false;
        };
        if (!db.open()) {
            fail(db.lastError().text());
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(LineQuery);
            query.bindValue(QStringLiteral(":macroname"), macroname);
            if (!query.exec()) {
                fail(query.lastError().text());
            } else {
                while (ok && query.next()) {
                    if (lines->size() == MaxMacroLines) {
                        fail(QStringLiteral("the macro has more than %1 lines").arg(MaxMacroLines));
                        break;
                    }
                    MacroLineRecord line;
                    QString why;
                    if (!lineFromRecord(query.record(), &line, &why)) {
                        fail(QStringLiteral("line %1: %2").arg(lines->size() + 1).arg(why));
                        break;
                    }
                    lines->append(line);
                }
                if (ok && query.lastError().isValid())
                    fail(query.lastError().text());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace MacroLineLoader
